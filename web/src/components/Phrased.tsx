import { Fragment } from 'react';

// Chinese and Japanese are written without spaces, so a narrow label may break between any two
// letters ("スクリーンショッ/ト"). With `word-break: keep-all` on the label, the word boundaries
// given here become its only places to break; a particle or a mark stays with the word before it,
// an opening bracket with the word after it.
const SPACELESS = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;
const PARTICLE = /^\p{Script=Hiragana}+$/u;
const OPENING = /^\p{Ps}+$/u;
const known = new Map<string, string[]>();
let segmenter: Intl.Segmenter | null = null;

export function phrasesOf(text: string): string[] {
  if (!SPACELESS.test(text) || typeof Intl.Segmenter !== 'function') return [text];
  let phrases = known.get(text);
  if (!phrases) {
    segmenter ??= new Intl.Segmenter([], { granularity: 'word' });
    phrases = [];
    // An opening bracket goes with the word after it.
    let opening = '';
    for (const { segment, isWordLike } of segmenter.segment(text)) {
      if (OPENING.test(segment)) opening += segment;
      else if (phrases.length > 0 && !opening && (!isWordLike || PARTICLE.test(segment))) phrases[phrases.length - 1] += segment;
      else {
        phrases.push(opening + segment);
        opening = '';
      }
    }
    if (opening) phrases.push(opening);
    known.set(text, phrases);
  }
  return phrases;
}

// A label that breaks between its words only.
export function Phrased({ children }: { children: string }) {
  return phrasesOf(children).map((phrase, index) => (
    <Fragment key={index}>
      {index > 0 ? <wbr /> : null}
      {phrase}
    </Fragment>
  ));
}
