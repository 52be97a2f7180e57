import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { ScreenshotMetaRow } from '../../bridge/records';
import { ChevronLeftIcon, ChevronRightIcon, CloseIcon } from '../icons';
import { formatClockSeconds } from '../../format/reportFormat';
import { formatSize } from '../../format/size';
import { useLanguage } from '../../i18n/useLanguage';
import { loadScreenshotData, safeImageSrc } from './screenshotData';
import { useModal } from '../useModal';

type Props = {
  shots: ScreenshotMetaRow[];
  index: number;
  onIndex: (index: number) => void;
  onClose: () => void;
};

// The full-size viewer over the whole window; Escape closes, the arrow keys step within bounds.
export function ScreenshotLightbox({ shots, index, onIndex, onClose }: Props) {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const [src, setSrc] = useState<string | null>(null);
  const dialog = useModal<HTMLDivElement>({ onCancel: onClose });
  const shot = shots[index];
  const uuid = shot?.client_uuid;

  useEffect(() => {
    setSrc(null);
    if (!uuid) return;
    let current = true;
    loadScreenshotData(uuid)
      .then((answer) => {
        if (current) setSrc(safeImageSrc(answer));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [uuid]);

  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      if (e.key === 'ArrowLeft' && index > 0) onIndex(index - 1);
      else if (e.key === 'ArrowRight' && index < shots.length - 1) onIndex(index + 1);
    };
    window.addEventListener('keydown', keys);
    return () => window.removeEventListener('keydown', keys);
  }, [index, shots.length, onIndex]);

  if (!shot) return null;
  const caption = [
    `${index + 1} / ${shots.length}`,
    formatClockSeconds(shot.ts),
    `${shot.width ?? ''}×${shot.height ?? ''}`,
    t('detail.screenshots.display', { id: shot.display_id ?? '' }),
    formatSize(shot.byte_size, language),
  ].join(' · ');

  return createPortal(
    <div
      ref={dialog}
      className="vm-lightbox"
      role="dialog"
      aria-modal="true"
      aria-label={t('detail.screenshots.alt')}
      onClick={onClose}
    >
      <button
        type="button"
        className="vm-lightbox__btn vm-lightbox__btn--close"
        aria-label={t('detail.screenshots.close')}
        onClick={onClose}
      >
        <CloseIcon width={20} height={20} />
      </button>
      {index > 0 ? (
        <button
          type="button"
          className="vm-lightbox__btn vm-lightbox__btn--prev"
          aria-label={t('detail.screenshots.prev')}
          onClick={(e) => {
            e.stopPropagation();
            onIndex(index - 1);
          }}
        >
          <ChevronLeftIcon width={20} height={20} />
        </button>
      ) : null}
      {index < shots.length - 1 ? (
        <button
          type="button"
          className="vm-lightbox__btn vm-lightbox__btn--next"
          aria-label={t('detail.screenshots.next')}
          onClick={(e) => {
            e.stopPropagation();
            onIndex(index + 1);
          }}
        >
          <ChevronRightIcon width={20} height={20} />
        </button>
      ) : null}
      <div className="vm-lightbox__pic" onClick={(e) => e.stopPropagation()}>
        {src ? (
          <img className="vm-lightbox__img" src={src} alt={t('detail.screenshots.alt')} />
        ) : (
          <p className="vm-lightbox__cap">{t('detail.screenshots.loading')}</p>
        )}
      </div>
      <div className="vm-lightbox__cap" onClick={(e) => e.stopPropagation()}>
        {caption}
      </div>
    </div>,
    document.body,
  );
}
