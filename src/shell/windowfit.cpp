/*
 * Caps the asked size and the minimum to the same room, the available area less the decoration.
 */
#include "shell/windowfit.h"

namespace WindowFit {

QMargins assumedDecoration()
{
    return QMargins(2, 40, 2, 2);
}

Sizes fit(QSize preferred, QSize minimum, const QRect &available, const QMargins &decoration)
{
    if (available.isEmpty())
        return {preferred, minimum};
    // With 1366x768 available and the assumed decoration the room is 1362x726: 1480x900 shrinks to
    // that, 1080x720 stays.
    const QSize room = available.size().shrunkBy(decoration).expandedTo(QSize(1, 1));
    return {preferred.boundedTo(room), minimum.boundedTo(room)};
}

} // namespace WindowFit
