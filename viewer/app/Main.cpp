#include "QuilloApp.h"

wxIMPLEMENT_APP(QuilloApp);
