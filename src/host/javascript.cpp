#include "host/javascript.h"

#include "foundation/json.h"

QString javaScriptLiteral(const QString &text)
{
    // A QString always serialises, so the empty literal fallback ("") is the text's own
    // literal when the text is empty.
    return QString::fromUtf8(Json::quoted(text, Json::WriteOptions{.escapeSlashes = true}));
}
