import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useProcessEvent } from '../bridge/useProcessEvent';
import { windowControl } from '../bridge/window';

// Kept across restarts in the web view's storage.
const STORAGE_KEY = 'closeNoticeOff';

function noticeOff(): boolean {
  try {
    return window.localStorage.getItem(STORAGE_KEY) === 'true';
  } catch {
    return false;
  }
}

function turnNoticeOff() {
  try {
    window.localStorage.setItem(STORAGE_KEY, 'true');
  } catch {
    // without storage the choice lasts for this page only
  }
}

// Where no icon of ours shows on the desktop, the shell keeps the window up at its first close and
// asks for this line ("close-notice" { shown }): recording goes on, and starting the program again
// brings the window back. OK (or a second close) lets the window hide.
export function CloseNotice({ closeAtStart }: { closeAtStart: boolean }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const [dontShowAgain, setDontShowAgain] = useState(false);
  const ok = useRef<HTMLButtonElement>(null);

  useProcessEvent<{ shown?: boolean }>('close-notice', (payload) => {
    const wanted = payload?.shown === true;
    if (wanted && noticeOff()) {
      windowControl('close');
      return;
    }
    setShown(wanted);
  });
  useEffect(() => {
    if (shown) ok.current?.focus();
  }, [shown]);

  if (!shown) return null;
  const close = () => {
    if (dontShowAgain) turnNoticeOff();
    setShown(false);
    windowControl('close');
  };
  return (
    <div
      className={closeAtStart ? 'close-notice close-notice--start' : 'close-notice'}
      role="alertdialog"
      aria-labelledby="close-notice-text"
      onMouseDown={(event) => event.stopPropagation()}
    >
      <p id="close-notice-text">{t('closeNotice.text')}</p>
      <div className="close-notice__actions">
        <label className="close-notice__off">
          <input type="checkbox" checked={dontShowAgain} onChange={(event) => setDontShowAgain(event.target.checked)} />
          {t('closeNotice.dontShowAgain')}
        </label>
        <button ref={ok} type="button" className="vemto-btn vemto-btn--primary vemto-btn--sm" onClick={close}>
          {t('closeNotice.ok')}
        </button>
      </div>
    </div>
  );
}
