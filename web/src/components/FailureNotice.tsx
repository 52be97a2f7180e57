import { useEffect, useRef } from 'react';
import type { ShownFailure } from '../bridge/failureMessage';

type Props = {
  failure: string | ShownFailure;
  className?: string;
  // Where the focus stays on the control that failed (a switch): no focus taken and no alert; the
  // caller says the sentence through the live region.
  keepFocus?: boolean;
};

// A failure where it happened: the sentence, and the detail below it in smaller type. A new failure
// takes the focus and is announced, so that a person who pressed Save hears it and can reach it.
export function FailureNotice({ failure, className = '', keepFocus = false }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const shown = typeof failure === 'string' ? { sentence: failure, detail: '' } : failure;
  useEffect(() => {
    if (!keepFocus) ref.current?.focus();
  }, [failure, keepFocus]);
  return (
    <div
      ref={ref}
      className={`auth-err failure-notice ${className}`.trim()}
      role={keepFocus ? undefined : 'alert'}
      tabIndex={keepFocus ? undefined : -1}
    >
      <span>{shown.sentence}</span>
      {shown.detail ? <span className="failure-notice__detail service-text">{shown.detail}</span> : null}
    </div>
  );
}
