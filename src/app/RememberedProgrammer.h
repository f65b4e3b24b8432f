#pragma once

#include <QString>

namespace liron {

struct ProgrammerEntry;

// The programmer the user chose last in the window's programmer list, and its port, kept in
// the user's settings so that the next run connects to the same one.
class RememberedProgrammer {
public:
    // None until a choice was made, or when the kind remembered is no longer in the list.
    const ProgrammerEntry* Kind() const;
    QString Port() const;
    void Remember(const ProgrammerEntry& kind, const QString& port);
};

}  // namespace liron
