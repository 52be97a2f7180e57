import type { CSSProperties } from 'react';
import { shownText } from '../format/isolate';

type Props = { children: string; lines?: number; className?: string };

// A text that came from the service or a user (a name, a title, a window title, an address). It
// is isolated from the text around it and shown without direction overrides, and it breaks
// anywhere rather than widening its column. With `lines` it is cut with an ellipsis after that
// many lines and shows in full as a tooltip.
export function UserText({ children, lines, className }: Props) {
  const text = shownText(children);
  const classes = ['user-text', lines ? 'user-text--clip' : '', className ?? ''].filter(Boolean).join(' ');
  const clip: CSSProperties | undefined = lines ? { WebkitLineClamp: lines } : undefined;
  return (
    <bdi className={classes} style={clip} title={lines ? text : undefined}>
      {text}
    </bdi>
  );
}
