// Learning from one's mistakes after a review: the button that starts it,
// and the box under the board that says which marked move is on, how the
// last try went, and offers the solution, the next one and the way out.
import { moveLabel } from './format.js';

const $ = (id) => document.getElementById(id);
const SIDE = { w: 'White', b: 'Black' };
const KIND_WORD = { inaccuracy: 'an inaccuracy', mistake: 'a mistake', blunder: 'a blunder' };
const pawns = (cp) => `${(cp / 100).toFixed(2)} pawns`;

// The side whose mistakes are learnt from: the user's in a game against
// the engine, else the side at the bottom of the board.
const sideOf = (state, orientation) => state.user || (orientation() === 'black' ? 'b' : 'w');

// Marked moves of `side` in the game's main line.
function ownMarks(state, side) {
  const first = state.startFen && state.startFen.split(' ')[1] === 'b' ? 'b' : 'w';
  return state.moves.filter((m, i) => m.mark && ((i % 2 === 0) === (first === side))).length;
}

// orientation() gives the board's 'white' or 'black'.
export function setUpLearn(send, getState, orientation) {
  $('learn').addEventListener('click', () => send({ type: 'learn', side: sideOf(getState(), orientation) }));
  $('learn-solution').addEventListener('click', () => send({ type: 'learn-solution' }));
  $('learn-next').addEventListener('click', () => send({ type: 'learn-next' }));
  $('learn-stop').addEventListener('click', () => send({ type: 'learn-stop' }));
}

// No move while a try is judged or once all are done.
export const learnHoldsBoard = (state) => !!state.learn && ['checking', 'done'].includes(state.learn.status);

function lessonText(state, l) {
  if (l.status === 'done') return `All ${l.total} done: that was the last of your marked moves.`;
  const label = moveLabel(state.startFen, l.ply + 1, l.played);
  const ask = `${label} was ${KIND_WORD[l.kind] || l.kind}. Find a better move for ${SIDE[l.side]}.`;
  switch (l.status) {
    case 'checking': return `Checking ${l.tried}…`;
    case 'best': return `${l.tried} is the engine's choice. Well found.`;
    case 'good': return `${l.tried} is good: within ${pawns(l.loss)} of the engine's choice, ${l.solution}.`;
    case 'wrong': return l.tried === l.played ? `${l.tried} is the move of the game: try another.`
      : `${l.tried} is not good enough: ${l.mated ? 'it allows a mate' : `it gives away ${pawns(l.loss)} against the engine's choice`}. Try again.`;
    case 'solution': return `The engine's choice here is ${l.solution}.`;
    default: return ask;
  }
}

export function renderLearn(state, connected, orientation) {
  const l = state.learn;
  const button = $('learn');
  const o = state.engine.options;
  const own = state.moves.length ? ownMarks(state, sideOf(state, orientation)) : 0;
  const reviewed = state.mode === 'analysis' && !!state.review && !state.review.running;
  button.disabled = !connected || !!l || !reviewed || own === 0 || (!!o && !o.searchmoves);
  button.textContent = reviewed && own ? `Learn from your mistakes (${own})` : 'Learn from your mistakes';
  button.title = o && !o.searchmoves ? 'This engine cannot judge a single move: start the board with obrix-plus.'
    : 'Go through your marked moves and find better ones';
  $('learn-box').hidden = !l;
  document.body.dataset.learn = l ? l.status : '';
  if (!l) return;
  $('learn-progress').textContent = l.status === 'done' ? `${l.total} of ${l.total}` : `${l.index + 1} of ${l.total}`;
  $('learn-text').textContent = lessonText(state, l);
  $('learn-solution').hidden = ['done', 'best', 'good', 'solution'].includes(l.status);
  $('learn-next').hidden = l.status === 'done';
  $('learn-next').textContent = l.index + 1 === l.total ? 'Finish' : 'Next';
  for (const id of ['learn-solution', 'learn-next', 'learn-stop']) $(id).disabled = !connected || l.status === 'checking';
}
