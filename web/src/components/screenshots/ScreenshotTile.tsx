import { type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ScreenshotMetaRow } from '../../bridge/records';
import { formatClockSeconds } from '../../format/reportFormat';
import { loadScreenshotData, safeImageSrc } from './screenshotData';

const PLACEHOLDER = 'linear-gradient(135deg, var(--accent), color-mix(in srgb, var(--accent) 45%, black))';

// Calls `onNear` once, the first time the element comes within 200 px of the visible area.
function useFirstNearView(onNear: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  const near = useRef(onNear);
  near.current = onNear;
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (typeof IntersectionObserver === 'undefined') {
      near.current();
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((e) => e.isIntersecting)) return;
        observer.disconnect();
        near.current();
      },
      { rootMargin: '200px' },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return ref;
}

// One thumbnail: a placeholder until it is near the view and its picture arrived.
export function ScreenshotTile({ shot, onOpen }: { shot: ScreenshotMetaRow; onOpen: () => void }) {
  const { t } = useTranslation('screens');
  const [src, setSrc] = useState<string | null>(null);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  const ref = useFirstNearView(() => {
    loadScreenshotData(shot.client_uuid)
      .then((answer) => {
        if (alive.current) setSrc(safeImageSrc(answer));
      })
      .catch(() => undefined);
  });
  const time = formatClockSeconds(shot.ts);
  return (
    <div
      ref={ref}
      className={src ? 'vm-shot vm-shot--clickable' : 'vm-shot'}
      style={src ? undefined : { background: PLACEHOLDER }}
      role={src ? 'button' : undefined}
      tabIndex={src ? 0 : undefined}
      data-uuid={shot.client_uuid}
      onClick={src ? onOpen : undefined}
      onKeyDown={src ? (e) => openByKey(e, onOpen) : undefined}
    >
      {src ? <img className="vm-shot__img" src={src} alt={t('detail.screenshots.alt')} draggable={false} /> : null}
      <span className="vm-shot__time">{time}</span>
    </div>
  );
}

// Enter or Space opens; the key's own default is cancelled, else its activation would land on the
// viewer's first button, which has the focus by then, and close it again.
function openByKey(e: KeyboardEvent, onOpen: () => void) {
  if (e.key !== 'Enter' && e.key !== ' ') return;
  e.preventDefault();
  onOpen();
}
