#include "operations/ImageFileOperations.h"

#include "image/HexArray.h"
#include "image/HexFile.h"
#include "link/StatusLog.h"
#include "operations/OperationHost.h"

#include <QFileInfo>

#include <optional>

namespace liron {

namespace {
// Reads by kind; nothing when the caller must stop.
std::optional<ReadOutcome> ReadFile(const ImageFileTarget& target, ImageFileKind kind, const QString& fileName,
                                    StatusLog& log, const ErrorBox& errorBox)
{
    const ReadOutcome outcome = ReadImageFile(kind, fileName, target.size, target.memory, target.image);
    switch (outcome.status) {
    case ReadOutcome::Status::CannotOpen:
        // A file that could not be read must not look like a loaded blank image.
        log.Clear();
        log.Append(CannotOpenFileLine(fileName));
        return std::nullopt;
    case ReadOutcome::Status::BadTypeField:
        errorBox(outcome.errorBoxText);
        return std::nullopt;
    case ReadOutcome::Status::Ok:
        break;
    }
    return outcome;
}

void AppendProblems(const ReadOutcome& outcome, StatusLog& log)
{
    for (const QString& line : ReadProblemLines(outcome)) {
        log.Append(line);
    }
}
}  // namespace

ImageFileTarget FileTargetFor(MemoryKind memory, ChipModel model, bool userArraySelected, MemoryImages& images)
{
    if (memory == MemoryKind::Flash) {
        return {memory, images.flash, Chip(model).flashSize, FillText(model), images.FileProblems(memory)};
    }
    return {memory, images.eeprom, EepromImageSize(model, userArraySelected), FillText(model),
            images.FileProblems(memory)};
}

void PrepareForOpen(const ImageFileTarget& target)
{
    PrepareImage(target.image, target.size, target.fillText);
    target.fileProblems.clear();
}

OpenResult ReadChosenFile(const ImageFileTarget& target, const QString& fileName, StatusLog& log,
                          const ErrorBox& errorBox)
{
    log.Clear();
    const std::optional<ReadOutcome> outcome =
        ReadFile(target, FileKindForOpen(fileName, target.memory), fileName, log, errorBox);
    if (!outcome) {
        return OpenResult::Stopped;
    }
    AppendProblems(*outcome, log);
    target.fileProblems = ReadProblemLines(*outcome);
    // A damaged file loads nothing that a write could send; its lines stay for the write to
    // say why it sends nothing.
    if (outcome->Damaged()) {
        return OpenResult::Stopped;
    }
    if (const QString configuration = ElfConfigurationLine(*outcome); !configuration.isEmpty()) {
        log.Append(configuration);
    }
    return OpenResult::Loaded;
}

bool RereadForWrite(const ImageFileTarget& target, const QString& fileName, StatusLog& log, const ErrorBox& errorBox)
{
    const ImageFileKind kind = FileKindForRefresh(fileName, target.memory);
    // A file that cannot be read leaves the image as it was.
    if (kind != ImageFileKind::Unrecognised && QFileInfo(fileName).isReadable()) {
        PrepareImage(target.image, target.size, target.fillText);
    }
    const std::optional<ReadOutcome> outcome = ReadFile(target, kind, fileName, log, errorBox);
    if (!outcome) {
        return false;
    }
    // A file read again decides what the image holds; a name of no kind left it as it was.
    if (kind != ImageFileKind::Unrecognised) {
        target.fileProblems = ReadProblemLines(*outcome);
    }
    if (!outcome->Whole()) {
        log.Clear();
        AppendProblems(*outcome, log);
        return false;
    }
    return true;
}

DroppedFile DroppedFileOf(const QList<QUrl>& urls)
{
    if (urls.size() > 1) {
        return {{}, kSeveralFilesDroppedLine};
    }
    if (urls.isEmpty() || !urls.constFirst().isLocalFile() || QFileInfo(urls.constFirst().toLocalFile()).isDir()) {
        return {{}, kNotALocalFileDroppedLine};
    }
    return {urls.constFirst().toLocalFile(), {}};
}

MemoryKind DropMemory(const QString& fileName, MemoryKind tabMemory)
{
    // Only the EEPROM open reads a name the Flash open does not: the ".eep" files.
    const bool eepromOnly =
        FileKindForOpen(fileName, MemoryKind::Flash) != FileKindForOpen(fileName, MemoryKind::Eeprom);
    return eepromOnly ? MemoryKind::Eeprom : tabMemory;
}

bool SaveImageFile(const ImageFileTarget& target, const QString& fileName, StatusLog& log)
{
    const WriteOutcome outcome = WriteHexImage(fileName, target.size, target.image);
    log.Append(outcome.ok ? QStringLiteral("Информация сохранена в файл: \"%1\"").arg(fileName) : outcome.errorLine);
    return outcome.ok;
}

}  // namespace liron
