import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ScreenshotMetaRow } from '../../bridge/records';
import { ScreenshotLightbox } from './ScreenshotLightbox';
import { ScreenshotTile } from './ScreenshotTile';

type Props = {
  screenshots: ScreenshotMetaRow[];
  hasMore: boolean;
  loadingMore: boolean;
  onLoadMore: () => void;
};

// A grid of lazily loaded thumbnails with "Load more" and the full-size viewer.
export function ScreenshotReport({ screenshots, hasMore, loadingMore, onLoadMore }: Props) {
  const { t } = useTranslation('screens');
  const [open, setOpen] = useState<number | null>(null);
  if (screenshots.length === 0) return <p className="muted">{t('detail.screenshots.empty')}</p>;
  return (
    <div className="card vm-empshots">
      <h2 className="vm-panel__title">{t('detail.screenshots.title')}</h2>
      <div className="vm-shots-grid">
        {screenshots.map((shot, index) => (
          <ScreenshotTile key={shot.client_uuid} shot={shot} onOpen={() => setOpen(index)} />
        ))}
      </div>
      {hasMore ? (
        <div>
          <button
            type="button"
            className="vemto-btn vemto-btn--secondary"
            disabled={loadingMore}
            onClick={onLoadMore}
          >
            {loadingMore ? t('detail.screenshots.loading') : t('detail.screenshots.loadMore')}
          </button>
        </div>
      ) : null}
      {open !== null ? (
        <ScreenshotLightbox shots={screenshots} index={open} onIndex={setOpen} onClose={() => setOpen(null)} />
      ) : null}
    </div>
  );
}
