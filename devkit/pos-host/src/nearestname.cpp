/*
 * Compares the lower-cased name with every candidate by edit distance and keeps the closest one
 * within a limit.
 */
#include "nearestname.h"

#include <QVector>

#include <algorithm>

namespace poshost {

namespace {

// Insertions, deletions and replacements that turn one text into the other.
int editDistance(const QString &a, const QString &b) {
    // Two rows of the distance table are enough, as each cell needs only its left, upper and
    // upper-left neighbours.
    QVector<int> previous(b.size() + 1);
    QVector<int> current(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int replace = previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

QString nearestName(const QString &name, const QStringList &candidates) {
    QString nearest;
    int best = 0;
    for (const QString &candidate : candidates) {
        const int distance = editDistance(name.toLower(), candidate.toLower());
        // For "timeout" the limit is 7 / 2 = 3, and "timout" is 1 away. One edit is allowed even
        // for the shortest candidates.
        if (distance > std::max(1, int(candidate.size()) / 2))
            continue;
        // On a tie the earlier candidate stays.
        if (nearest.isEmpty() || distance < best) {
            nearest = candidate;
            best = distance;
        }
    }
    return nearest;
}

} // namespace poshost
