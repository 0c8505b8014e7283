// The client's QML module is a static plugin: every executable that loads QML imports it here.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KovPlugin)
