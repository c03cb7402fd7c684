// The game review's controls and progress, and the list of saved games.
import { movesText } from './format.js';

const $ = (id) => document.getElementById(id);

// send(msg) sends to the server.
export function setUpReview(send) {
  $('review').addEventListener('click', () => {
    send({ type: 'review', seconds: Number($('review-seconds').value) });
  });
  $('review-stop').addEventListener('click', () => send({ type: 'review-stop' }));
  $('games-box').addEventListener('toggle', () => { if ($('games-box').open) send({ type: 'games' }); });
  $('games').addEventListener('click', (ev) => {
    const { id, action } = ev.target.dataset;
    if (!id) return;
    if (action === 'open') send({ type: 'open', id });
    else if (action === 'pgn') send({ type: 'export', id });
  });
}

export function renderReview(state, connected) {
  const r = state.review;
  const running = !!(r && r.running);
  const reviewable = state.moves.length > 0 && (state.mode === 'analysis' || (state.mode === 'play' && !!state.result));
  $('review').disabled = !connected || running || !reviewable;
  $('review-seconds').disabled = running;
  $('review-stop').hidden = !running;
  $('review-progress').hidden = !r;
  const text = $('review-text');
  if (!r) {
    text.textContent = '';
    return;
  }
  $('review-progress').max = Math.max(1, r.total);
  $('review-progress').value = r.done;
  text.textContent = running ? `Reviewing: ${r.done} of ${r.total} positions at ${r.seconds} s`
    : `Reviewed ${r.done} of ${r.total} positions at ${r.seconds} s each.`;
  document.body.dataset.review = running ? 'running' : (r.done >= r.total ? 'done' : 'stopped');
}

// "2027-01-02 21:05", in the user's time zone.
function when(ms) {
  const d = new Date(ms);
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

export function renderGames(games) {
  const list = $('games');
  list.replaceChildren();
  if (!games.length) {
    list.append(Object.assign(document.createElement('li'), { textContent: 'No finished games yet.' }));
    return;
  }
  for (const g of games) {
    const li = document.createElement('li');
    li.dataset.id = g.id;
    const event = g.imported ? [g.event, g.date].filter(Boolean).join(' ') : '';
    li.append(`${when(g.updated)} · ${g.white} – ${g.black}${event ? `, ${event}` : ''}, ${g.result}${g.reason ? ` (${g.reason})` : ''}, `
      + movesText(g.plies));
    for (const [action, label] of [['open', 'Analyse'], ['pgn', 'PGN']]) {
      li.append(Object.assign(document.createElement('button'), { textContent: label, className: action }));
      li.lastChild.dataset.id = g.id;
      li.lastChild.dataset.action = action;
    }
    list.append(li);
  }
}
