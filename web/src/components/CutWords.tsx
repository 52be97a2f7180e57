import { Fragment } from 'react';
import { shownText } from '../format/isolate';

// A name from the system that breaks between its words only; a word wider than the line is cut
// with an ellipsis. Each word is a box of its own because WebKitGTK draws no ellipsis for a word
// that a line clamp cuts. Isolated as UserText is, its direction its first letter's.
export function CutWords({ children }: { children: string }) {
  const words = shownText(children).split(/\s+/).filter(Boolean);
  return (
    <bdi className="cut-words">
      {words.map((word, index) => (
        <Fragment key={index}>
          {index > 0 ? ' ' : null}
          <span className="cut-words__word">{word}</span>
        </Fragment>
      ))}
    </bdi>
  );
}
