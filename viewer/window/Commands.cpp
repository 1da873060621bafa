#include "QuilloPanel.h"

void QuilloPanel::HandleCommand(int32_t)
{
}
