#pragma once

#include <QString>
#include <QtGlobal>

// A sum in hundredths as the service is sent it and shows it back: whole
// units, a point and two digits ("123.45", "0.05", "-1.50"), worked out here on its
// own rather than by the client's code.
QString expectedAmountText(qint32 sum);
