import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { AppTotal } from '../../bridge/records';
import { Card } from '../../components/Card';
import { clockTime, durationText } from '../common/format';
import { LiveBadge } from '../common/LiveBadge';
import { useLanguage } from '../common/useLanguage';
import { appColor, type Axis, type Run } from './derive';

const SHADE = 'linear-gradient(180deg, rgba(255, 255, 255, 0.16), rgba(0, 0, 0, 0.16))';

type Props = { byApp: AppTotal[]; empty: boolean; axis: Axis; runs: Run[] };

// Rendered again only when the poll brought a new timeline, list of applications or hour.
export const TimelineCard = memo(function TimelineCard({ byApp, empty, axis, runs }: Props) {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const pct = (x: number) => `${(x / axis.span) * 100}%`;
  return (
    <Card>
      <div className="vm-panel__head">
        <div>
          <h2 className="vm-panel__title">{t('dashboard.timelineTitle')}</h2>
          <p className="vm-panel__sub">{t('dashboard.timelineSub')}</p>
        </div>
        <LiveBadge text={t('dashboard.live')} />
      </div>
      {empty ? (
        <p className="muted" style={{ fontSize: 12 }}>
          {t('dashboard.timelineEmpty')}
        </p>
      ) : (
        <>
          <div className="vm-timeline">
            {runs.map((run) => (
              <div
                key={run.start}
                className={run.kind === 'idle' ? 'vm-timeline__seg idle' : 'vm-timeline__seg'}
                title={`${run.app ?? t('dashboard.idle')} · ${durationText(Math.round(run.length))}`}
                style={{
                  left: pct(run.start - axis.start),
                  width: pct(run.length),
                  ...(run.app !== undefined
                    ? { backgroundColor: appColor(run.app, byApp), backgroundImage: SHADE }
                    : {}),
                }}
              />
            ))}
          </div>
          <div className="vm-timeline__axis">
            {axis.ticks.map((tick) => (
              <span key={tick}>{clockTime(tick, language)}</span>
            ))}
          </div>
          <div className="vm-timeline__cap">
            <span className="vm-timeline__swatch" />
            {t('dashboard.timelineCaption')}
          </div>
          <div className="vm-legend">
            {byApp.slice(0, 6).map((app) => (
              <span className="vm-legend__item" key={app.app_name}>
                <span className="vm-legend__dot" style={{ background: appColor(app.app_name, byApp) }} />
                {app.app_name}
              </span>
            ))}
          </div>
        </>
      )}
    </Card>
  );
});
