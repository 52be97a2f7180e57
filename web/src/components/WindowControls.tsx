import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { type WindowControl, windowControl } from '../bridge/window';

const BUTTONS: { control: WindowControl; label: string; glyph: string }[] = [
  { control: 'close', label: 'windowControls.close', glyph: 'M4 4l4 4M8 4l-4 4' },
  { control: 'minimize', label: 'windowControls.minimize', glyph: 'M3.5 6h5' },
  { control: 'toggle_maximize', label: 'windowControls.maximize', glyph: 'M6 3.5v5M3.5 6h5' },
];

// A press here must not start the title bar's window drag.
const keepFromDrag = (event: MouseEvent) => event.stopPropagation();

// The window's close, minimise and maximise buttons at the left of a title bar: the system draws
// no title bar of its own above the page's.
export function WindowControls() {
  const { t } = useTranslation();
  return (
    <div className="window-controls" role="group" aria-label={t('windowControls.group')} onMouseDown={keepFromDrag}>
      {BUTTONS.map(({ control, label, glyph }) => (
        <button
          key={control}
          type="button"
          className={`window-control window-control--${control}`}
          aria-label={t(label)}
          title={t(label)}
          onClick={() => windowControl(control)}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d={glyph} />
          </svg>
        </button>
      ))}
    </div>
  );
}
