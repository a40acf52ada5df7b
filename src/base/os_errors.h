#pragma once

#include <QString>

// The German description of an operating-system error number (errno), for
// every report that names such a cause: the output file's and the
// connection's. The C library's own texts are English and never shown.
QString describeOsError(int error);
