// The Markdown subset of chat messages, built as document nodes: text from the service or
// a model never goes through innerHTML, so markup in it shows literally.
(function (root) {
  "use strict";

  var IMAGE_LINE = /^!\[Generated image\]\(\/api\/files\/read\?fileId=([A-Za-z0-9_-]{1,128})\)$/;

  function generatedImageFileId(line) {
    var match = IMAGE_LINE.exec(String(line).trim());
    return match ? match[1] : null;
  }

  // Bold between double asterisks, code between backticks, the rest as text nodes.
  function appendInline(doc, parent, text) {
    var pattern = /\*\*([^*]+?)\*\*|`([^`]+?)`/g;
    var last = 0;
    var match;
    while ((match = pattern.exec(text)) !== null) {
      if (match.index > last) {
        parent.appendChild(doc.createTextNode(text.slice(last, match.index)));
      }
      var node;
      if (match[1] !== undefined) {
        node = doc.createElement("strong");
        node.textContent = match[1];
      } else {
        node = doc.createElement("code");
        node.textContent = match[2];
      }
      parent.appendChild(node);
      last = pattern.lastIndex;
    }
    if (last < text.length) {
      parent.appendChild(doc.createTextNode(text.slice(last)));
    }
  }

  // Renders text into container (emptied first). options.generatedImage(fileId) returns the
  // node of a generated-image card; without it such lines stay paragraphs.
  function renderMarkdownInto(container, text, options) {
    var doc = container.ownerDocument;
    var opts = options || {};
    while (container.firstChild) {
      container.removeChild(container.firstChild);
    }
    var lines = String(text || "").replace(/\r\n/g, "\n").split("\n");
    var paragraph = [];
    var list = null;
    var listKind = null;
    var code = null;

    function flushParagraph() {
      if (paragraph.length) {
        var p = doc.createElement("p");
        appendInline(doc, p, paragraph.join(" "));
        container.appendChild(p);
        paragraph = [];
      }
    }
    function endList() {
      list = null;
      listKind = null;
    }

    for (var i = 0; i < lines.length; i += 1) {
      var line = lines[i];
      var trimmed = line.trim();
      if (code) {
        if (trimmed.indexOf("```") === 0) {
          container.appendChild(code.pre);
          code = null;
        } else {
          code.lines.push(line);
          code.element.textContent = code.lines.join("\n");
        }
        continue;
      }
      if (trimmed.indexOf("```") === 0) {
        flushParagraph();
        endList();
        var pre = doc.createElement("pre");
        var element = doc.createElement("code");
        pre.appendChild(element);
        code = { pre: pre, element: element, lines: [] };
        continue;
      }
      if (trimmed === "") {
        flushParagraph();
        endList();
        continue;
      }
      var fileId = generatedImageFileId(line);
      if (fileId && typeof opts.generatedImage === "function") {
        flushParagraph();
        endList();
        container.appendChild(opts.generatedImage(fileId));
        continue;
      }
      var heading = /^(#{1,3}) (.*)$/.exec(line);
      if (heading) {
        flushParagraph();
        endList();
        var h = doc.createElement("h3");
        appendInline(doc, h, heading[2].trim());
        container.appendChild(h);
        continue;
      }
      var bullet = /^\s*[-*] (.*)$/.exec(line);
      var numbered = bullet ? null : /^\s*(\d+)[.)] (.*)$/.exec(line);
      if (bullet || numbered) {
        flushParagraph();
        var kind = bullet ? "ul" : "ol";
        if (!list || listKind !== kind) {
          list = doc.createElement(kind);
          listKind = kind;
          if (numbered) {
            var start = parseInt(numbered[1], 10);
            if (start !== 1 && isFinite(start)) {
              list.setAttribute("start", String(start));
            }
          }
          container.appendChild(list);
        }
        var item = doc.createElement("li");
        appendInline(doc, item, (bullet ? bullet[1] : numbered[2]).trim());
        list.appendChild(item);
        continue;
      }
      var quote = /^>\s?(.*)$/.exec(line);
      if (quote) {
        flushParagraph();
        endList();
        var blockquote = doc.createElement("blockquote");
        appendInline(doc, blockquote, quote[1]);
        container.appendChild(blockquote);
        continue;
      }
      endList();
      paragraph.push(trimmed);
    }
    flushParagraph();
    if (code) {
      // A fence that never closes still shows what it holds as code.
      container.appendChild(code.pre);
    }
    return container;
  }

  root.TorvaneMarkdown = {
    renderMarkdownInto: renderMarkdownInto,
    generatedImageFileId: generatedImageFileId
  };
})(typeof window !== "undefined" ? window : this);
