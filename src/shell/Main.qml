import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Kov AI"
    width: 1480
    height: 900
    minimumWidth: 1080
    minimumHeight: 720
    visible: true
}
