#pragma once

#include "clickpassinterface.h"

#include <QString>
#include <QStringList>

namespace clickpass {

// The value percent-encoded so that it forms exactly one path segment. Fill
// several into a path with one multi-argument arg(), so that the "%" of an
// encoded value is never read as a placeholder.
QString encodePathSegment(const QString &value);

// "." and ".." stay unencoded and would address another resource.
bool isDotSegment(const QString &value);

// The first value that may not be a segment, or a null string when none.
QString findDotSegment(const QStringList &values);

// The result of a request refused before sending; logs why.
Interface::RequestResult refusedSegmentResult(const QString &value, const Log4Qt::Logger *logger);

} // namespace clickpass
