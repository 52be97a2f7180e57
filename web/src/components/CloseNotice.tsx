import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useProcessEvent } from '../bridge/useProcessEvent';
import { windowControl } from '../bridge/window';
import { useModal } from './useModal';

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
  const [shown, setShown] = useState(false);

  useProcessEvent<{ shown?: boolean }>('close-notice', (payload) => {
    const wanted = payload?.shown === true;
    if (wanted && noticeOff()) {
      windowControl('close');
      return;
    }
    setShown(wanted);
  });

  if (!shown) return null;
  return (
    <NoticeCard
      closeAtStart={closeAtStart}
      onClose={(dontShowAgain) => {
        if (dontShowAgain) turnNoticeOff();
        setShown(false);
        windowControl('close');
      }}
    />
  );
}

// A modal line: the focus starts on OK and stays inside, Escape is OK.
function NoticeCard({ closeAtStart, onClose }: { closeAtStart: boolean; onClose: (dontShowAgain: boolean) => void }) {
  const { t } = useTranslation();
  const [dontShowAgain, setDontShowAgain] = useState(false);
  const close = () => onClose(dontShowAgain);
  const ref = useModal<HTMLDivElement>({ onCancel: close });
  return (
    <div
      ref={ref}
      className={closeAtStart ? 'close-notice close-notice--start' : 'close-notice'}
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="close-notice-text"
      onMouseDown={(event) => event.stopPropagation()}
    >
      <p id="close-notice-text">{t('closeNotice.text')}</p>
      <div className="close-notice__actions">
        <label className="close-notice__off">
          <input type="checkbox" checked={dontShowAgain} onChange={(event) => setDontShowAgain(event.target.checked)} />
          {t('closeNotice.dontShowAgain')}
        </label>
        <button type="button" className="vemto-btn vemto-btn--primary vemto-btn--sm" data-autofocus onClick={close}>
          {t('closeNotice.ok')}
        </button>
      </div>
    </div>
  );
}
