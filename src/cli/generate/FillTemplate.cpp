// liron-fill-template TEMPLATE OUTPUT [NAME=VALUE]...: fills the @NAME@ placeholders of the
// manual page and the bash completion at build time, with the lists the program makes from its
// own tables (Listings.h) and the values given. Fails on a placeholder without a value.
#include "cli/Listings.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: liron-fill-template TEMPLATE OUTPUT [NAME=VALUE]...\n");
        return 2;
    }
    QMap<QString, QString> values = liron::cli::ListValues();
    for (int index = 3; index < argc; ++index) {
        const QString given = QString::fromLocal8Bit(argv[index]);
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::fprintf(stderr, "liron-fill-template: '%s' is not NAME=VALUE\n", argv[index]);
            return 2;
        }
        values.insert(given.left(equals), given.mid(equals + 1));
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "liron-fill-template: cannot read %s: %s\n", argv[1],
                     input.errorString().toLocal8Bit().constData());
        return 1;
    }
    QStringList unknown;
    const QByteArray filled = liron::cli::FillTemplate(QString::fromUtf8(input.readAll()), values, unknown).toUtf8();
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "liron-fill-template: %s: no value for @%s@\n", argv[1],
                     unknown.join(QStringLiteral("@, @")).toLocal8Bit().constData());
        return 1;
    }
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(filled) != filled.size() || !output.commit()) {
        std::fprintf(stderr, "liron-fill-template: cannot write %s: %s\n", argv[2],
                     output.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
