(function () {
  if (document.getElementById("torvane-desktop-minimal-theme")) {
    return;
  }
  if (document.body && document.body.classList.contains("torvane-native-chat-shell")) {
    return;
  }
  document.documentElement.classList.add("torvane-desktop-minimal");
  if (document.body) {
    document.body.classList.add("torvane-desktop-shell");
  }

  __TORVANE_THEME_APPLICATION_SCRIPT__

  var style = document.createElement("style");
  style.id = "torvane-desktop-minimal-theme";
  style.textContent = __TORVANE_DESKTOP_STYLE_SHEET__;
  (document.head || document.documentElement).appendChild(style);

  function attachDisclaimer() {
    var composer = document.querySelector(".composer");
    if (!composer) {
      return false;
    }
    if (document.getElementById("torvane-ai-disclaimer")) {
      return true;
    }
    var note = document.createElement("p");
    note.id = "torvane-ai-disclaimer";
    note.className = "torvane-ai-disclaimer";
    note.textContent = "Kov AI responses are AI-generated and can make mistakes. Please double-check important information.";
    composer.appendChild(note);
    return true;
  }
  if (!attachDisclaimer() && document.body) {
    var observer = new MutationObserver(function () {
      if (attachDisclaimer()) {
        observer.disconnect();
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
  }

  window.torvaneDesktopUseSubagent = function (title) {
    var select = document.getElementById("modelSelect");
    if (select) {
      var option = Array.prototype.find.call(select.options, function (candidate) {
        return candidate.text === title;
      });
      if (!option) {
        option = document.createElement("option");
        option.text = title;
        option.value = title;
        select.appendChild(option);
      }
      select.value = option.value;
      option.selected = true;
    }
    var input = document.getElementById("promptInput");
    if (!input) {
      return;
    }
    input.value = "Act as the " + title + " subagent. Start by defining your role, the inputs you need, the decisions you can make, and what needs owner approval.";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.focus();
  };
})();
