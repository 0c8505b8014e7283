/*
 * Lists each theme as a keyed row and marks the one whose id equals the stored choice. The
 * constructor already calls setChosen(), so rows exist before a choice is supplied.
 */
#include "foundation/themechoicelistmodel.h"

#include "foundation/torvanetheme.h"

ThemeChoiceListModel::ThemeChoiceListModel(QObject *parent)
    : KeyedListModel({"themeId", "title", "detail", "shell", "workspace", "accent", "surfaceMuted", "chosen"}, parent)
{
    setChosen(QString());
}

void ThemeChoiceListModel::setChosen(const QString &themeID)
{
    QList<Row> rows;
    QString chosenTitle;
    for (const TorvaneTheme &theme : TorvaneTheme::all()) {
        const TorvaneThemePalette palette = theme.palette();
        const bool chosen = theme.id() == themeID;
        if (chosen)
            chosenTitle = theme.displayName();
        // The values must keep the order of the role names passed to the constructor.
        rows.append(Row{theme.id(),
                        {theme.id(), theme.displayName(), theme.detail(), palette.shell, palette.workspace,
                         palette.accent, palette.surfaceMuted, chosen}});
    }
    setRows(rows);
    // Signals only a changed title, after the rows are replaced, so listeners find both up to
    // date.
    if (chosenTitle != m_chosenTitle) {
        m_chosenTitle = chosenTitle;
        Q_EMIT chosenChanged();
    }
}

#include "moc_themechoicelistmodel.cpp"
