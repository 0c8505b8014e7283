# Precompiled Qt headers. Most of the build's compile time went to parsing the same Qt headers
# in every source: the core and the rooms share one precompiled set, the tests another (with
# QtTest), and the design system's compiled QML a third. Only Qt's headers and the
# standard library go in, never ours, so that editing a header of the client rebuilds what
# includes it and nothing more.
option(KOV_PRECOMPILED_HEADERS "Precompile the Qt headers most sources include" ON)

set(KOV_PCH_CLIENT_HEADERS
  <functional> <memory> <optional> <utility> <vector>
  <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QSet> <QVariant> <QVariantMap>
  <QVariantList> <QPointer> <QUrl> <QUrlQuery> <QDateTime> <QTimer> <QUuid> <QRegularExpression>
  <QFile> <QDir> <QFileInfo> <QLocale> <QCoreApplication> <QCryptographicHash>
  <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue>
  <QColor> <QGuiApplication> <QAbstractListModel>
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QNetworkCookie>
  <QJSEngine> <QQmlEngine> <QQmlComponent> <QQuickItem> <QQuickWindow>
)
set(KOV_PCH_TEST_HEADERS ${KOV_PCH_CLIENT_HEADERS}
  <QTest> <QSignalSpy> <QTemporaryDir> <QQmlApplicationEngine> <QElapsedTimer> <QProcess>
)
# What the sources qmlcachegen writes for each QML file include.
set(KOV_PCH_QML_HEADERS
  <type_traits> <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h>
  <QtQml/qjsvalue.h> <QtQml/qqmlcomponent.h> <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h>
  <QtCore/qdatetime.h> <QtCore/qobject.h> <QtCore/qstring.h> <QtCore/qstringlist.h>
  <QtCore/qurl.h> <QtCore/qvariant.h> <QtCore/qhash.h> <QtCore/qdir.h>
)

# The core's own set (its QML module's compiled QML sources are the core's too).
function(kov_precompile_core target)
  if(KOV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${KOV_PCH_CLIENT_HEADERS} ${KOV_PCH_QML_HEADERS})
  endif()
endfunction()

# A library that links the core compiles with the core's precompiled headers.
function(kov_reuse_core_headers target)
  if(KOV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM kov-foundation)
  endif()
endfunction()

# A QML module with no C++ of its own (the design system): its compiled QML sources only.
function(kov_precompile_qml_module target)
  if(KOV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${KOV_PCH_QML_HEADERS})
  endif()
endfunction()

# The test support library's set (the client's and QtTest's), which every test reuses.
function(kov_precompile_test_support target)
  if(KOV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${KOV_PCH_TEST_HEADERS})
  endif()
endfunction()

function(kov_reuse_test_headers target)
  if(KOV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM kov-test-support)
  endif()
endfunction()
