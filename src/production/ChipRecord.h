#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace liron {

// One programmed chip, as a production record keeps it.
struct ChipRecordEntry {
    QDateTime time;            // when the chip's run began, local with its offset
    QString programmer;        // usb:BUS:DEVICE
    QString chip;              // the model named
    QString signature;         // "1e 94 03" as read; empty when none was read
    QStringList files;         // the image files written
    QStringList sha256;        // of each file, in hexadecimal
    QString serial;            // "0x000003F9"; empty without --serial
    QStringList configuration; // "lfuse=0xe4" for every fuse and lock byte written
    QStringList operations;    // "flash:w ok", "eeprom:w failed", in order
    bool ok = false;
    QString failure;           // why the chip failed
    double seconds = 0;
};

// Appends the chip's line to the record: CSV with a header line, or JSON lines when the name
// ends in ".jsonl". Programs side by side never interleave: the file is locked and each line
// goes out in one write. Returns why it could not be written; empty when it was.
QString AppendChipRecord(const QString& fileName, const ChipRecordEntry& entry);

// The header and the line of a CSV record, and the JSON line (all without their line end).
QString ChipRecordCsvHeader();
QString ChipRecordCsvLine(const ChipRecordEntry& entry);
QString ChipRecordJsonLine(const ChipRecordEntry& entry);

}  // namespace liron
