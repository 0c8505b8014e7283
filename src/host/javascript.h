#pragma once

#include <QByteArray>
#include <QString>

// Text turned into a JavaScript string literal, quotes included, for scripts the client
// evaluates in its pages: JSON string escapes (quotes, backslashes, control characters)
// with "/" written as "\/", so that a "</script>" inside the text cannot end an inline script.
QString javaScriptLiteral(const QString &text);
