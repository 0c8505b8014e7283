/*
 * Passes clears and plain-text writes to Qt's application clipboard, doing nothing when Qt returns
 * none.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SystemClipboard::clear()
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->clear();
}

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard())
        board->setText(text);
}
