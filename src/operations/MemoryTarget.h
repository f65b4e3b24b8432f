#pragma once

#include "operations/ChipReading.h"
#include "operations/ImageFileOperations.h"
#include "operations/OperationHost.h"

#include <QString>

namespace liron {

// How a write puts an image into the chip.
enum class WriteMethod {
    FlashPages,       // page by page, as the chip's page plan says
    ChangedBytes,     // AVR EEPROM: read the chip, send only the bytes whose text differs
    Chunks,           // 1882-series EEPROM: every 32-byte chunk
    UserArrayHalves,  // the user array: two 32-byte halves
};

// One memory as the buttons of its tab see it: the Flash, the EEPROM, or the 64-byte user
// array of the 1882 series while it is selected (the EEPROM buttons then work on it). The
// write, the verify and the read are one frame each; the differences are this data.
struct MemoryTarget {
    MemoryKind memory;
    bool userArray;
    HexArray& image;
    bool& imageEmpty;
    bool& otherImageEmpty;  // a write that reads its file again empties the other image
    ProgressIndicator& progress;
    ImageView* view;   // the buffer window; none without a window
    QString fileName;  // the window's file-name field
    int imageSize;
    // Write and compare only the cells the image sets; the chip keeps every other byte.
    bool namedBytesOnly;
    BlockReadPlan readPlan;
    WriteMethod writeMethod;
    OperationKind writeKind;
    OperationKind verifyKind;
    OperationKind readKind;
    bool eraseFirst;               // "Стирание перед записью" (Flash only)
    bool leaveAfterWriteResult;    // EEPROM: the result line is written before leaving
    void (MemoryOperationsHost::*runVerify)();
    // The compare line, and whether it waits until programming is enabled (Flash).
    const QString& compareLine;
    bool compareLineOnceEnabled;
};

}  // namespace liron
