(function () {
  var palettes = __TORVANE_PALETTE_MAP__;
  window.torvaneApplyDesktopTheme = function (theme) {
    var selected = Object.prototype.hasOwnProperty.call(palettes, theme) ? theme : "studio";
    var palette = palettes[selected];
    var root = document.documentElement;
    Object.keys(palette).forEach(function (name) {
      root.style.setProperty(name, palette[name]);
    });
    try {
      window.localStorage.setItem("torvane-native-theme", selected);
    } catch (error) {}
    root.dataset.torvaneTheme = selected;
    root.dataset.componentTheme = selected === "glass" ? "glass" : "current";
    if (document.body) {
      document.body.dataset.torvaneTheme = selected;
    }
    return selected;
  };
  function applyStartTheme() {
    var saved = null;
    try {
      saved = window.localStorage.getItem("torvane-native-theme");
    } catch (error) {}
    var marked = document.documentElement.dataset.torvaneTheme;
    window.torvaneApplyDesktopTheme(saved || marked || __TORVANE_DEFAULT_THEME__);
  }
  if (document.documentElement) {
    applyStartTheme();
  } else {
    // Qt WebEngine runs document-creation scripts before the root element exists; the
    // observer fires before any script of the page runs.
    var rootWatch = new MutationObserver(function () {
      if (document.documentElement) {
        rootWatch.disconnect();
        applyStartTheme();
      }
    });
    rootWatch.observe(document, { childList: true });
  }
})();
