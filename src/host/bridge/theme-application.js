(function () {
  var palettes = __TORVANE_PALETTE_MAP__;
  // Qt WebEngine runs document-creation scripts before the root element exists, and a theme
  // can be applied while a document is being replaced; the observer fires before any script
  // of the page runs.
  function whenRootExists(run) {
    if (document.documentElement) {
      run();
      return;
    }
    var rootWatch = new MutationObserver(function () {
      if (document.documentElement) {
        rootWatch.disconnect();
        run();
      }
    });
    rootWatch.observe(document, { childList: true });
  }
  window.torvaneApplyDesktopTheme = function (theme) {
    var selected = Object.prototype.hasOwnProperty.call(palettes, theme) ? theme : "studio";
    var palette = palettes[selected];
    var root = document.documentElement;
    if (!root) {
      whenRootExists(function () {
        window.torvaneApplyDesktopTheme(selected);
      });
      return selected;
    }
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
  whenRootExists(applyStartTheme);
})();
