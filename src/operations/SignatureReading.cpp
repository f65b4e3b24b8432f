#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "image/CellText.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"

namespace liron {

// Offered for the 1887ВЕ4У only, and silent when it cannot run: it has no button to report on.
void MemoryOperations::SignatureRead()
{
    if (!Chip(host_.SelectedModel()).offersSignatureRead || !link_.connected()) {
        return;
    }
    if (!programmer_.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return;
    }
    log_.Clear();
    log_.Append(Message::signatureHeading);
    for (std::uint8_t byte : programmer_.ReadSignature()) {
        log_.Append(ByteToCellText(byte));
    }
    programmer_.LeaveProgrammingMode();
}

}  // namespace liron
