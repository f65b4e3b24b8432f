#pragma once

#include <QCoreApplication>

namespace liron::cli {

// The command line's own texts: written in English as CliText::tr("..."), and in Russian
// through the translation loaded for a Russian locale.
class CliText {
    Q_DECLARE_TR_FUNCTIONS(LironCli)
};

}  // namespace liron::cli
