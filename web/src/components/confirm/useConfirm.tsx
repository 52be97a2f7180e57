import { type ReactNode, useCallback, useEffect, useRef, useState } from 'react';
import { ConfirmDialog, type ConfirmRequest } from './ConfirmDialog';

type Asked = ConfirmRequest & { answer: (confirmed: boolean) => void };

// Asks before a destructive step: `ask` shows the confirmation and resolves to the person's answer
// (false also when the screen goes away first); the element goes into the asking screen's tree.
export function useConfirm(): [ReactNode, (request: ConfirmRequest) => Promise<boolean>] {
  const [asked, setAsked] = useState<Asked | null>(null);
  const pending = useRef<Asked | null>(null);

  const ask = useCallback(
    (request: ConfirmRequest) =>
      new Promise<boolean>((resolve) => {
        pending.current?.answer(false);
        const next: Asked = {
          ...request,
          answer: (confirmed) => {
            if (pending.current !== next) return;
            pending.current = null;
            setAsked(null);
            resolve(confirmed);
          },
        };
        pending.current = next;
        setAsked(next);
      }),
    [],
  );

  useEffect(() => () => pending.current?.answer(false), []);

  const element = asked ? (
    <ConfirmDialog
      title={asked.title}
      sentence={asked.sentence}
      action={asked.action}
      tone={asked.tone}
      onAnswer={asked.answer}
    />
  ) : null;
  return [element, ask];
}
