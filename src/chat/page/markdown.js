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

  function emptyBlocks() {
    return { paragraph: [], list: null, listKind: null, code: null };
  }

  // One line of the text, read against the blocks still open before it. add(parent, node)
  // appends, so that the caller can take back what an unfinished line added.
  function readLine(doc, opts, container, blocks, line, add) {
    function flushParagraph() {
      if (blocks.paragraph.length) {
        var p = doc.createElement("p");
        appendInline(doc, p, blocks.paragraph.join(" "));
        add(container, p);
        blocks.paragraph = [];
      }
    }
    function endList() {
      blocks.list = null;
      blocks.listKind = null;
    }

    var trimmed = line.trim();
    if (blocks.code) {
      if (trimmed.indexOf("```") === 0) {
        closeCode(container, blocks, add);
      } else {
        blocks.code.lines.push(line);
      }
      return;
    }
    if (trimmed.indexOf("```") === 0) {
      flushParagraph();
      endList();
      var pre = doc.createElement("pre");
      var element = doc.createElement("code");
      pre.appendChild(element);
      blocks.code = { pre: pre, element: element, lines: [] };
      return;
    }
    if (trimmed === "") {
      flushParagraph();
      endList();
      return;
    }
    var fileId = generatedImageFileId(line);
    if (fileId && typeof opts.generatedImage === "function") {
      flushParagraph();
      endList();
      add(container, opts.generatedImage(fileId));
      return;
    }
    var heading = /^(#{1,3}) (.*)$/.exec(line);
    if (heading) {
      flushParagraph();
      endList();
      var h = doc.createElement("h3");
      appendInline(doc, h, heading[2].trim());
      add(container, h);
      return;
    }
    var bullet = /^\s*[-*] (.*)$/.exec(line);
    var numbered = bullet ? null : /^\s*(\d+)[.)] (.*)$/.exec(line);
    if (bullet || numbered) {
      flushParagraph();
      var kind = bullet ? "ul" : "ol";
      if (!blocks.list || blocks.listKind !== kind) {
        blocks.list = doc.createElement(kind);
        blocks.listKind = kind;
        if (numbered) {
          var start = parseInt(numbered[1], 10);
          if (start !== 1 && isFinite(start)) {
            blocks.list.setAttribute("start", String(start));
          }
        }
        add(container, blocks.list);
      }
      var item = doc.createElement("li");
      appendInline(doc, item, (bullet ? bullet[1] : numbered[2]).trim());
      add(blocks.list, item);
      return;
    }
    var quote = /^>\s?(.*)$/.exec(line);
    if (quote) {
      flushParagraph();
      endList();
      var blockquote = doc.createElement("blockquote");
      appendInline(doc, blockquote, quote[1]);
      add(container, blockquote);
      return;
    }
    endList();
    blocks.paragraph.push(trimmed);
  }

  // A code block's text is set once, when it closes: setting it per line would copy the
  // block again for every line.
  function closeCode(container, blocks, add) {
    blocks.code.element.textContent = blocks.code.lines.join("\n");
    add(container, blocks.code.pre);
    blocks.code = null;
  }

  // The end of the text closes what is still open: the paragraph, and a fence that never
  // closed still shows what it holds as code.
  function readEnd(doc, opts, container, blocks, add) {
    if (blocks.code) {
      closeCode(container, blocks, add);
    } else {
      readLine(doc, opts, container, blocks, "", add);
    }
  }

  // Renders into container (emptied first) and again as the text grows: the lines already
  // complete stay as built, and only the unfinished last line and the blocks it leaves
  // open are built again. A text that is no continuation of the last one starts over.
  // options.generatedImage(fileId) returns the node of a generated-image card; without it
  // such lines stay paragraphs.
  function createRenderer(container, options) {
    var doc = container.ownerDocument;
    var opts = options || {};
    var done = "";
    var blocks = emptyBlocks();
    var provisional = [];

    function keep(parent, node) { parent.appendChild(node); }
    function provisionally(parent, node) {
      parent.appendChild(node);
      provisional.push(node);
    }
    function clear() {
      while (container.firstChild) {
        container.removeChild(container.firstChild);
      }
      done = "";
      blocks = emptyBlocks();
      provisional = [];
    }

    function render(value) {
      var text = String(value || "").replace(/\r\n/g, "\n");
      for (var i = provisional.length - 1; i >= 0; i -= 1) {
        if (provisional[i].parentNode) { provisional[i].parentNode.removeChild(provisional[i]); }
      }
      provisional = [];
      if (text.length < done.length || text.lastIndexOf(done, 0) !== 0) {
        clear();
      }
      var end = text.lastIndexOf("\n");
      if (end >= done.length) {
        var lines = text.slice(done.length, end).split("\n");
        for (var j = 0; j < lines.length; j += 1) {
          readLine(doc, opts, container, blocks, lines[j], keep);
        }
        done = text.slice(0, end + 1);
      }
      // The unfinished rest, on a copy of the open blocks so that the next text reads on
      // from the complete lines.
      var open = {
        paragraph: blocks.paragraph.slice(), list: blocks.list, listKind: blocks.listKind,
        code: blocks.code ? { pre: blocks.code.pre, element: blocks.code.element, lines: blocks.code.lines.slice() } : null
      };
      readLine(doc, opts, container, open, text.slice(done.length), provisionally);
      readEnd(doc, opts, container, open, provisionally);
      return container;
    }

    clear();
    return { render: render, clear: clear };
  }

  function renderMarkdownInto(container, text, options) {
    return createRenderer(container, options).render(text);
  }

  root.TorvaneMarkdown = {
    renderMarkdownInto: renderMarkdownInto,
    createRenderer: createRenderer,
    generatedImageFileId: generatedImageFileId
  };
})(typeof window !== "undefined" ? window : this);
