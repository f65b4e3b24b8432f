#include "operations/MemoryOperations.h"

#include "link/ProgrammerLink.h"

namespace liron {

MemoryOperations::MemoryOperations(ProgrammerLink& link, MemoryImages& images, MemoryOperationsHost& host)
    : link_(link), log_(link.Log()), images_(images), host_(host), commands_(link)
{
}

}  // namespace liron
