// A ranked run drawn and played on a canvas: the course its replay crossed
// (outline, electrified parts, diamonds, water), the figure and its rope
// step by step as the replay wrote them, and the distance. It plays at the
// game's own speed (50 steps a second), with pause, 2× and a scrubber.
"use strict";

window.QuillmereRun = (function () {
  const kStepsPerSecond = 50;
  // What the view shows of the world, in units: the course's height, from
  // below the water to above the roofs, and as wide as the canvas allows.
  const kViewBottom = -12;
  const kViewTop = 15.5;
  const kLookAhead = 0.38; // the figure's place across the view, from the left
  const kPickUp = 1.3; // how near the figure comes to a diamond to take it

  // ---- the path: "QMPATH", varints, a CRC-32 (the game's own format) ----

  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
      let c = i;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[i] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes, n) {
    let c = 0xffffffff;
    for (let i = 0; i < n; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function decodePath(buffer) {
    const b = new Uint8Array(buffer);
    const magic = "QMPATH";
    if (b.length < magic.length + 4) throw new Error("the run's path is cut short");
    for (let i = 0; i < magic.length; i++)
      if (b[i] !== magic.charCodeAt(i)) throw new Error("the run's path is not one this page reads");
    const body = b.length - 4;
    const stored = (b[body] | (b[body + 1] << 8) | (b[body + 2] << 16) | (b[body + 3] << 24)) >>> 0;
    if (crc32(b, body) !== stored) throw new Error("the run's path is damaged (its checksum fails)");
    let at = magic.length;
    function varint() {
      let v = 0;
      let scale = 1;
      for (let i = 0; i < 10; i++) {
        if (at >= body) throw new Error("the run's path is cut short");
        const byte = b[at++];
        v += (byte & 0x7f) * scale;
        if (!(byte & 0x80)) return v;
        scale *= 128;
      }
      throw new Error("the run's path holds a number too long");
    }
    function signed() {
      const v = varint();
      return v % 2 === 1 ? -(v + 1) / 2 : v / 2;
    }
    if (varint() !== 1) throw new Error("the run's path is of a format this page does not read");
    const n = varint();
    if (n > 2 * 3600 * 50) throw new Error("the run's path is longer than any run");
    const pts = new Array(n);
    let x = 0, y = 0, angle = 0, stretch = 0, hx = 0, hy = 0;
    for (let i = 0; i < n; i++) {
      if (at >= body) throw new Error("the run's path is cut short");
      const flags = b[at++];
      x += signed();
      y += signed();
      angle += signed();
      stretch += signed();
      if (flags & 2) {
        hx += signed();
        hy += signed();
      }
      pts[i] = { x: x / 100, y: y / 100, angle: angle / 10, stretch: stretch / 100, rope: !!(flags & 1), hx: hx / 100, hy: hy / 100 };
    }
    if (at !== body) throw new Error("the run's path has bytes left over");
    if (!n) throw new Error("the run's path is empty");
    return pts;
  }

  // Where the figure was at a fractional step.
  function at(pts, step) {
    if (step <= 0) return pts[0];
    const i = Math.floor(step);
    if (i + 1 >= pts.length) return pts[pts.length - 1];
    const a = pts[i], b = pts[i + 1], f = step - i;
    return {
      x: a.x + (b.x - a.x) * f,
      y: a.y + (b.y - a.y) * f,
      angle: a.angle + (b.angle - a.angle) * f,
      stretch: a.stretch + (b.stretch - a.stretch) * f,
      rope: b.rope,
      hx: b.hx,
      hy: b.hy,
    };
  }

  // ---- the course ----

  function prepareCourse(course, pts) {
    const blocks = Array.isArray(course.blocks) ? course.blocks : [];
    const parts = [];
    const diamonds = [];
    for (const blk of blocks) {
      const ox = +blk.x || 0, oy = +blk.y || 0;
      for (const p of blk.parts || []) {
        const part = { kind: String(p.kind), colour: /^#[0-9a-f]{6}$/i.test(p.colour) ? p.colour : "#5a5080" };
        if (Array.isArray(p.circle)) {
          part.circle = [ox + +p.circle[0], oy + +p.circle[1], +p.circle[2]];
          part.lo = part.circle[0] - part.circle[2];
          part.hi = part.circle[0] + part.circle[2];
        } else if (Array.isArray(p.points) && p.points.length >= 3) {
          part.points = p.points.map((q) => [ox + +q[0], oy + +q[1]]);
          part.lo = Math.min(...part.points.map((q) => q[0]));
          part.hi = Math.max(...part.points.map((q) => q[0]));
        } else continue;
        parts.push(part);
      }
      for (const d of blk.diamonds || []) diamonds.push({ x: ox + +d[0], y: oy + +d[1], taken: Infinity });
    }
    // The step each diamond was taken on: the first the figure came near it.
    for (const d of diamonds) {
      for (let i = 0; i < pts.length; i++) {
        const dx = pts[i].x - d.x, dy = pts[i].y - d.y;
        if (dx * dx + dy * dy < kPickUp * kPickUp) {
          d.taken = i;
          break;
        }
      }
    }
    const water = Number.isFinite(+course.water) ? +course.water : -7.5;
    const waterColour = /^#[0-9a-f]{6}$/i.test(course.waterColour) ? course.waterColour : "#1fb8a6";
    const startX = Number.isFinite(+course.startX) ? +course.startX : pts[0].x;
    const scale = Number.isFinite(+course.distanceScale) && +course.distanceScale > 0 ? +course.distanceScale : 0.2;
    return { parts, diamonds, water, waterColour, startX, scale };
  }

  // ---- drawing ----

  function draw(ctx, w, h, scene, pts, step, meta) {
    const unit = h / (kViewTop - kViewBottom);
    const p = at(pts, step);
    const viewWidth = w / unit;
    const left = p.x - viewWidth * kLookAhead;
    const sx = (x) => (x - left) * unit;
    const sy = (y) => (kViewTop - y) * unit;

    // The night behind, and far columns that drift slower than the course.
    const sky = ctx.createLinearGradient(0, 0, 0, h);
    sky.addColorStop(0, "#1d1838");
    sky.addColorStop(1, "#2e2550");
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = "rgba(120, 105, 190, 0.16)";
    const far = 0.3, gap = 9;
    const farLeft = left * far;
    for (let k = Math.floor(farLeft / gap) - 1; k * gap < farLeft + viewWidth + gap; k++) {
      const x = (k * gap - farLeft) * unit;
      const top = kViewTop - 6 - ((k * 7919) % 5);
      ctx.fillRect(x, sy(top), unit * 2.2, h);
    }

    // The course: solid parts in their colours, electrified ones glowing.
    for (const part of scene.parts) {
      if (part.hi < left - 1 || part.lo > left + viewWidth + 1) continue;
      ctx.beginPath();
      if (part.circle) {
        ctx.arc(sx(part.circle[0]), sy(part.circle[1]), part.circle[2] * unit, 0, Math.PI * 2);
      } else {
        part.points.forEach((q, i) => (i ? ctx.lineTo(sx(q[0]), sy(q[1])) : ctx.moveTo(sx(q[0]), sy(q[1]))));
        ctx.closePath();
      }
      if (part.kind === "hazard") {
        ctx.save();
        ctx.shadowColor = "#ffe066";
        ctx.shadowBlur = unit * 0.9;
        ctx.fillStyle = part.colour;
        ctx.fill();
        ctx.restore();
        ctx.strokeStyle = "#fff6c0";
        ctx.lineWidth = Math.max(1, unit * 0.08);
        ctx.stroke();
      } else {
        ctx.fillStyle = part.colour;
        ctx.globalAlpha = part.kind === "decor" ? 0.6 : 1;
        ctx.fill();
        ctx.globalAlpha = 1;
        ctx.strokeStyle = "rgba(255, 255, 255, 0.18)";
        ctx.lineWidth = Math.max(1, unit * 0.06);
        ctx.stroke();
      }
    }

    // Diamonds not yet taken.
    ctx.fillStyle = "#4de0f0";
    for (const d of scene.diamonds) {
      if (d.taken <= step || d.x < left - 1 || d.x > left + viewWidth + 1) continue;
      const r = unit * 0.45;
      ctx.beginPath();
      ctx.moveTo(sx(d.x), sy(d.y) - r);
      ctx.lineTo(sx(d.x) + r * 0.7, sy(d.y));
      ctx.lineTo(sx(d.x), sy(d.y) + r);
      ctx.lineTo(sx(d.x) - r * 0.7, sy(d.y));
      ctx.closePath();
      ctx.fill();
    }

    // The rope, uncoiled as far as it had come, and its hook.
    if (p.rope) {
      const ex = p.x + (p.hx - p.x) * p.stretch, ey = p.y + (p.hy - p.y) * p.stretch;
      ctx.strokeStyle = "#f4e9c8";
      ctx.lineWidth = Math.max(1.5, unit * 0.12);
      ctx.beginPath();
      ctx.moveTo(sx(p.x), sy(p.y));
      ctx.lineTo(sx(ex), sy(ey));
      ctx.stroke();
      if (p.stretch >= 0.99) {
        ctx.fillStyle = "#ffd83a";
        ctx.beginPath();
        ctx.arc(sx(p.hx), sy(p.hy), unit * 0.22, 0, Math.PI * 2);
        ctx.fill();
      }
    }

    // The figure: head, body, pack and limbs, turned as the puppet was.
    ctx.save();
    ctx.translate(sx(p.x), sy(p.y));
    // World units, y up, then the puppet's turn (counter-clockwise, in degrees).
    ctx.scale(unit * 1.3, -unit * 1.3);
    ctx.rotate((p.angle * Math.PI) / 180);
    ctx.lineCap = "round";
    ctx.fillStyle = "#8a6d4a";
    ctx.fillRect(-0.62, -0.35, 0.34, 0.8); // the pack
    ctx.strokeStyle = "#3d7dd8";
    ctx.lineWidth = 0.42;
    ctx.beginPath();
    ctx.moveTo(0, -0.4);
    ctx.lineTo(0, 0.45);
    ctx.stroke();
    ctx.strokeStyle = "#f2c14e";
    ctx.lineWidth = 0.16;
    ctx.beginPath();
    ctx.moveTo(-0.08, -0.45);
    ctx.lineTo(-0.25, -1.15);
    ctx.moveTo(0.08, -0.45);
    ctx.lineTo(0.3, -1.1);
    if (p.rope) {
      ctx.moveTo(0, 0.35);
      ctx.lineTo(0.1, 1.05);
    } else {
      ctx.moveTo(-0.05, 0.35);
      ctx.lineTo(-0.45, -0.2);
      ctx.moveTo(0.05, 0.35);
      ctx.lineTo(0.45, -0.15);
    }
    ctx.stroke();
    ctx.fillStyle = "#ffe0c2";
    ctx.beginPath();
    ctx.arc(0, 0.85, 0.3, 0, Math.PI * 2);
    ctx.fill();
    ctx.restore();

    // The water, over everything that sinks into it.
    const wy = sy(scene.water);
    ctx.fillStyle = scene.waterColour;
    ctx.globalAlpha = 0.82;
    ctx.fillRect(0, wy, w, h - wy);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "rgba(255, 255, 255, 0.35)";
    ctx.fillRect(0, wy, w, Math.max(1, unit * 0.1));

    // The distance, as the game counts it (the last step shows the ranked figure).
    const end = step >= pts.length - 1;
    const m = end ? meta.distance_m : Math.max(0, p.x - scene.startX) * scene.scale;
    ctx.fillStyle = "#ffffff";
    ctx.font = "bold " + Math.round(h * 0.085) + "px DejaVu Sans, Arial, sans-serif";
    ctx.textBaseline = "top";
    ctx.shadowColor = "rgba(0,0,0,0.5)";
    ctx.shadowBlur = 4;
    ctx.fillText(Math.floor(m) + " m", h * 0.04, h * 0.04);
    ctx.shadowBlur = 0;
  }

  function clock(step) {
    const s = step / kStepsPerSecond;
    return Math.floor(s / 60) + ":" + (s % 60).toFixed(1).padStart(4, "0");
  }

  async function play(stage, el, meta) {
    const status = el("p", { class: "status" }, "Loading the run's drawing…");
    stage.append(status);
    let pts, scene;
    try {
      const [pathRes, courseRes] = await Promise.all([
        fetch("/v1/web/runs/" + meta.run + "/path"),
        fetch("/v1/web/runs/" + meta.run + "/course"),
      ]);
      if (!pathRes.ok || !courseRes.ok) throw new Error("the board cannot give the run's drawing now");
      pts = decodePath(await pathRes.arrayBuffer());
      scene = prepareCourse(await courseRes.json(), pts);
    } catch (e) {
      status.className = "error";
      status.textContent = e.message;
      return;
    }
    const last = pts.length - 1;
    const canvas = el("canvas", { id: "run", tabindex: "0", "aria-label": "The run, drawn and played" });
    const playButton = el("button", { type: "button", id: "play" }, "PAUSE");
    const fastButton = el("button", { type: "button", id: "fast", "aria-pressed": "false" }, "2×");
    const scrub = el("input", { type: "range", id: "scrub", min: 0, max: last, step: 1, value: 0, "aria-label": "Where in the run" });
    const time = el("span", { class: "clock" }, "");
    stage.replaceChildren(canvas, el("div", { class: "controls" }, playButton, fastButton, scrub, time));
    const ctx = canvas.getContext("2d");

    let step = 0, playing = true, speed = 1, before = null;
    function label() {
      playButton.textContent = playing ? "PAUSE" : step >= last ? "AGAIN" : "PLAY";
    }
    function toggle() {
      if (!playing && step >= last) step = 0;
      playing = !playing;
      label();
    }
    playButton.addEventListener("click", toggle);
    fastButton.addEventListener("click", () => {
      speed = speed === 1 ? 2 : 1;
      fastButton.setAttribute("aria-pressed", speed === 2 ? "true" : "false");
    });
    // While the scrubber is held it is the player's, not the clock's.
    let dragging = false;
    scrub.addEventListener("pointerdown", () => (dragging = true));
    window.addEventListener("pointerup", () => (dragging = false));
    scrub.addEventListener("input", () => {
      step = Math.min(last, Math.max(0, +scrub.value));
      label();
    });
    canvas.addEventListener("keydown", (e) => {
      if (e.key === " ") {
        e.preventDefault();
        toggle();
      }
    });

    function frame(now) {
      const dpr = window.devicePixelRatio || 1;
      const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
      const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      const dt = before === null ? 0 : Math.min(0.1, (now - before) / 1000);
      before = now;
      if (playing) {
        step += dt * kStepsPerSecond * speed;
        if (step >= last) {
          step = last;
          playing = false;
          label();
        }
      }
      draw(ctx, w, h, scene, pts, step, meta);
      if (!dragging) scrub.value = String(Math.floor(step));
      time.textContent = clock(step) + " / " + clock(last);
      canvas.dataset.step = String(Math.floor(step));
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  }

  return { play, decodePath };
})();
