# Interface themes, palettes, the icon table and the panel material the design system draws with.
list(APPEND KOV_ROOM_SOURCES
  foundation/torvanetheme.cpp foundation/torvanetheme.h
  foundation/themeobject.cpp foundation/themeobject.h
  foundation/icons.cpp foundation/icons.h
  foundation/cinematicmaterial.cpp foundation/cinematicmaterial.h
)
list(APPEND KOV_ROOM_SOURCES foundation/themechoicelistmodel.cpp foundation/themechoicelistmodel.h)
