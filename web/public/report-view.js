// The game report after a review: each side's accuracy, average centipawn
// loss and marked moves, in a small table above the move list.
const $ = (id) => document.getElementById(id);

const ROWS = [
  ['accuracy', 'Accuracy', (s) => (s.accuracy === null ? '–' : `${s.accuracy.toFixed(1)}%`)],
  ['acpl', 'Average centipawn loss', (s) => (s.acpl === null ? '–' : String(s.acpl))],
  ['inaccuracy', 'Inaccuracies ?!', (s) => String(s.inaccuracy)],
  ['mistake', 'Mistakes ?', (s) => String(s.mistake)],
  ['blunder', 'Blunders ??', (s) => String(s.blunder)],
];

const cell = (tag, text, side) => {
  const el = Object.assign(document.createElement(tag), { textContent: text });
  if (side) el.dataset.side = side;
  return el;
};

// Shown once a review has ended (a stopped one reports the moves it judged).
export function renderReport(state) {
  const table = $('report');
  const report = state.review && !state.review.running ? state.review.report : null;
  table.hidden = !report;
  if (!report) return;
  const name = (side, word) => {
    const player = state.headers && state.headers[word];
    return `${player && player !== '?' ? player : word}${state.user === side ? ' (you)' : ''}`;
  };
  const head = document.createElement('tr');
  head.append(cell('th', ''), cell('th', name('w', 'White'), 'w'), cell('th', name('b', 'Black'), 'b'));
  const rows = ROWS.map(([key, label, text]) => {
    const tr = document.createElement('tr');
    tr.dataset.row = key;
    tr.append(cell('th', label), cell('td', text(report.w), 'w'), cell('td', text(report.b), 'b'));
    return tr;
  });
  table.replaceChildren(head, ...rows);
}
