# Interface themes, palettes and the icon table.
list(APPEND KOV_CORE_SOURCES
  foundation/torvanetheme.cpp foundation/torvanetheme.h
  foundation/themeobject.cpp foundation/themeobject.h
  foundation/icons.cpp foundation/icons.h
)
list(APPEND KOV_CORE_SOURCES foundation/themechoicelistmodel.cpp foundation/themechoicelistmodel.h)
