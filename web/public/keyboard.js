// Left and Right step one move, Home and End jump to the ends, Escape
// closes the promotion choice. Keys typed into a field stay there.
const STEPS = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity };

// step(delta) moves the view; escape() answers Escape.
export function setUpKeys({ step, escape }) {
  document.addEventListener('keydown', (ev) => {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    if (ev.key === 'Escape') { escape(); return; }
    const t = ev.target;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))) return;
    if (!Object.hasOwn(STEPS, ev.key)) return;
    ev.preventDefault();
    step(STEPS[ev.key]);
  });
}
