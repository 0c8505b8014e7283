#pragma once

#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

// The eight themes as every theme picker and menu lists them, in the themes' own order, keyed
// by theme id: name, description, the colours a card previews, and whether it is the one
// chosen. The object that knows the stored choice owns one and tells it the choice.
class ThemeChoiceListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A view object owns its theme list.")
    // The chosen theme's name; empty when the stored choice names no theme.
    Q_PROPERTY(QString chosenTitle READ chosenTitle NOTIFY chosenChanged)

public:
    enum Role {
        ThemeIdRole = Qt::UserRole + 1,
        TitleRole,
        DetailRole,
        ShellRole,
        WorkspaceRole,
        AccentRole,
        SurfaceMutedRole,
        ChosenRole
    };
    Q_ENUM(Role)

    explicit ThemeChoiceListModel(QObject *parent = nullptr);

    // The stored interface style, compared exactly with each theme's id.
    void setChosen(const QString &themeID);
    QString chosenTitle() const { return m_chosenTitle; }

Q_SIGNALS:
    void chosenChanged();

private:
    QString m_chosenTitle;
};
