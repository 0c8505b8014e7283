# Interface themes, palettes and the icon table.
