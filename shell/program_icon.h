#pragma once
// The program's own pictures, drawn in code so they are sharp at every size a desktop asks for: a key
// cap with a lightning bolt, blue while idle (the window's icon and the notification area's normal
// picture), green while a macro plays, and grey with a red stop badge while the hot keys are suspended.

#include <QIcon>
#include <QList>
#include <QSize>

class QPainter;
class QRectF;

namespace vx {

enum class IconPicture { Normal, Running, Disabled };

// Paints the picture into the square (a rectangle is centred to its shorter side).
void paintProgramIcon(QPainter& painter, const QRectF& bounds, IconPicture picture);
// The picture as an icon that draws itself at any size (the same icon object for each picture, so
// callers may compare them).
QIcon programIcon(IconPicture picture = IconPicture::Normal);
// The sizes a desktop asks of a program's icon (window icons, panels, menus, launchers).
QList<QSize> programIconSizes();

} // namespace vx
