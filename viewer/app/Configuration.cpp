#include "QuilloPanel.h"

void QuilloPanel::LoadConfiguration(bool)
{
}
