// The world board's page: the top 100, a search by name, a player's runs,
// and a run drawn and played (run.js). Every text from a player goes into
// the page as text (textContent), never as markup.
"use strict";

(function () {
  const view = document.getElementById("view");

  // An element with its attributes and children; strings become text nodes.
  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === null || v === undefined || v === false) continue;
      if (k === "class") e.className = v;
      else e.setAttribute(k, v === true ? "" : String(v));
    }
    for (const c of children) {
      if (c === null || c === undefined) continue;
      e.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return e;
  }

  async function getJson(url) {
    const res = await fetch(url, { headers: { Accept: "application/json" } });
    let body = null;
    try {
      body = await res.json();
    } catch (e) {
      body = null;
    }
    if (!res.ok) throw new Error((body && body.error) || "the board answered " + res.status);
    return body;
  }

  // Metres as the game shows them: whole, floored.
  function metres(m) {
    return Math.floor(m) + " m";
  }
  function day(iso) {
    return iso ? iso.slice(0, 10) : "";
  }
  function playTime(seconds) {
    const m = Math.floor(seconds / 60);
    const s = Math.floor(seconds % 60);
    return m + ":" + String(s).padStart(2, "0");
  }
  function playerLink(number, name) {
    return el("a", { href: "/players/" + encodeURIComponent(number), class: "player" }, name);
  }
  function watchLink(run) {
    return el("a", { href: "/runs/" + encodeURIComponent(run), class: "watch" }, "WATCH");
  }
  function show(...nodes) {
    view.replaceChildren(...nodes);
  }
  function failed(what, e) {
    show(el("h1", {}, what), el("p", { class: "error" }, e.message));
  }

  async function showTop() {
    document.title = "Quillmere · world board";
    show(el("h1", {}, "THE WORLD'S BEST"), el("p", { class: "status" }, "Loading the board…"));
    let data;
    try {
      data = await getJson("/v1/web/top");
    } catch (e) {
      return failed("THE WORLD'S BEST", e);
    }
    if (!data.top.length) {
      return show(el("h1", {}, "THE WORLD'S BEST"), el("p", { class: "note" }, "No run has been ranked yet."));
    }
    const rows = data.top.map((r) =>
      el(
        "tr",
        { class: r.rank <= 3 ? "podium" : null },
        el("td", { class: "num rank" }, r.rank),
        el("td", { class: "name" }, playerLink(r.player, r.name)),
        el("td", { class: "num" }, metres(r.distance_m)),
        el("td", { class: "opt" }, day(r.date)),
        el("td", { class: "opt" }, r.outfit || "—"),
        el("td", { class: "opt" }, r.pack || "—"),
        el("td", {}, watchLink(r.run))
      )
    );
    show(
      el("h1", {}, "THE WORLD'S BEST"),
      el(
        "div",
        { class: "scroll" },
        el(
          "table",
          { id: "top" },
          el(
            "thead",
            {},
            el(
              "tr",
              {},
              el("th", { class: "num" }, "RANK"),
              el("th", {}, "NAME"),
              el("th", { class: "num" }, "DISTANCE"),
              el("th", { class: "opt" }, "DATE"),
              el("th", { class: "opt" }, "OUTFIT"),
              el("th", { class: "opt" }, "PACK"),
              el("th", {}, "RUN")
            )
          ),
          el("tbody", {}, ...rows)
        )
      )
    );
  }

  async function showSearch(text) {
    document.title = "Quillmere · players named " + text;
    const heading = el("h1", {}, "PLAYERS NAMED “", text, "”");
    show(heading, el("p", { class: "status" }, "Looking…"));
    let data;
    try {
      data = await getJson("/v1/web/players?name=" + encodeURIComponent(text));
    } catch (e) {
      return failed("PLAYERS", e);
    }
    if (!data.players.length) return show(heading, el("p", { class: "note" }, "No player has a name like that."));
    const rows = data.players.map((p) =>
      el(
        "tr",
        {},
        el("td", { class: "name" }, playerLink(p.player, p.name)),
        el("td", { class: "num" }, p.best_m === null ? "no ranked run" : metres(p.best_m)),
        el("td", {}, p.run ? watchLink(p.run) : "")
      )
    );
    show(
      heading,
      el(
        "table",
        { id: "found" },
        el("thead", {}, el("tr", {}, el("th", {}, "NAME"), el("th", { class: "num" }, "BEST"), el("th", {}, "RUN"))),
        el("tbody", {}, ...rows)
      )
    );
  }

  function runRows(runs) {
    return runs.map((r) =>
      el(
        "tr",
        {},
        el("td", { class: "num" }, metres(r.distance_m)),
        el("td", {}, day(r.date)),
        el("td", { class: "num opt" }, r.diamonds),
        el("td", { class: "num opt" }, playTime(r.seconds)),
        el("td", { class: "opt" }, r.outfit || "—"),
        el("td", { class: "opt" }, r.pack || "—"),
        el("td", {}, watchLink(r.run))
      )
    );
  }

  async function showPlayer(number) {
    show(el("p", { class: "status" }, "Loading the player…"));
    let p;
    try {
      p = await getJson("/v1/web/players/" + encodeURIComponent(number));
    } catch (e) {
      return failed("PLAYER", e);
    }
    document.title = "Quillmere · " + p.name;
    const parts = [el("h1", { class: "name" }, p.name)];
    if (p.best) {
      const b = p.best;
      parts.push(
        el(
          "div",
          { class: "card", id: "best" },
          el("div", {}, el("span", { class: "label" }, "RANK"), el("span", { class: "value" }, "#" + b.rank)),
          el("div", {}, el("span", { class: "label" }, "BEST"), el("span", { class: "value" }, metres(b.distance_m))),
          el("div", {}, el("span", { class: "label" }, "ON"), el("span", { class: "value" }, day(b.date))),
          el("div", {}, el("span", { class: "label" }, "OUTFIT"), el("span", { class: "value" }, b.outfit || "—")),
          el("div", {}, el("span", { class: "label" }, "PACK"), el("span", { class: "value" }, b.pack || "—")),
          el("div", {}, el("span", { class: "label" }, "RUN"), el("span", { class: "value" }, watchLink(b.run)))
        )
      );
    } else {
      parts.push(el("p", { class: "note" }, "No ranked run yet."));
    }
    if (p.runs.length) {
      parts.push(
        el("h2", {}, "RECENT RANKED RUNS"),
        el(
          "div",
          { class: "scroll" },
          el(
            "table",
            { id: "recent" },
            el(
              "thead",
              {},
              el(
                "tr",
                {},
                el("th", { class: "num" }, "DISTANCE"),
                el("th", {}, "DATE"),
                el("th", { class: "num opt" }, "DIAMONDS"),
                el("th", { class: "num opt" }, "TIME"),
                el("th", { class: "opt" }, "OUTFIT"),
                el("th", { class: "opt" }, "PACK"),
                el("th", {}, "RUN")
              )
            ),
            el("tbody", {}, ...runRows(p.runs))
          )
        )
      );
    }
    parts.push(el("p", { class: "note" }, "Playing since ", day(p.since), "."));
    show(...parts);
  }

  async function showRun(number) {
    show(el("p", { class: "status" }, "Loading the run…"));
    let r;
    try {
      r = await getJson("/v1/web/runs/" + encodeURIComponent(number));
    } catch (e) {
      return failed("RUN", e);
    }
    document.title = "Quillmere · " + r.name + " · " + metres(r.distance_m);
    const head = [
      el("h1", {}, playerLink(r.player, r.name), " · ", metres(r.distance_m)),
      el(
        "div",
        { class: "card", id: "facts" },
        el("div", {}, el("span", { class: "label" }, "ON"), el("span", { class: "value" }, day(r.date))),
        el("div", {}, el("span", { class: "label" }, "DIAMONDS"), el("span", { class: "value" }, r.diamonds)),
        el("div", {}, el("span", { class: "label" }, "TIME"), el("span", { class: "value" }, playTime(r.seconds))),
        el("div", {}, el("span", { class: "label" }, "OUTFIT"), el("span", { class: "value" }, r.outfit || "—")),
        el("div", {}, el("span", { class: "label" }, "PACK"), el("span", { class: "value" }, r.pack || "—"))
      ),
    ];
    if (!r.drawn) {
      return show(...head, el("p", { class: "note" }, "This run was ranked before the board kept drawings of runs."));
    }
    const stage = el("div", { class: "stage" });
    show(...head, stage);
    window.QuillmereRun.play(stage, el, r);
  }

  function route() {
    const path = location.pathname;
    let m;
    if ((m = /^\/players\/(\d+)$/.exec(path))) return showPlayer(m[1]);
    if ((m = /^\/runs\/(\d+)$/.exec(path))) return showRun(m[1]);
    const q = new URLSearchParams(location.search).get("q");
    const box = document.querySelector(".search input");
    if (q && q.trim()) {
      box.value = q;
      return showSearch(q.trim().slice(0, 32));
    }
    return showTop();
  }

  route();
})();
