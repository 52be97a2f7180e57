import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import { Card } from '../../components/Card';
import { listAnswer } from '../common/answers';
import { clockTime, formatCount } from '../../format/display';
import { LiveBadge } from '../common/LiveBadge';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { useLanguage } from '../../i18n/useLanguage';
import { BAR_S, type Bars, type Bucket, derive, toBars } from './bars';
import { KeyChart } from './KeyChart';
import { FlameIcon, InfoIcon } from '../../components/icons';

const POLL_MS = 5000;

async function readBars(): Promise<Bars> {
  const fromTs = startOfToday();
  const toTs = nowSecond();
  const answer = await invokeCommand('keystroke_buckets', { fromTs, toTs });
  return toBars(listAnswer<Bucket>(answer, 'keystroke_buckets'), fromTs, toTs);
}

// Whether this desktop lets the process count key presses at all (none on Wayland): null until
// known, and while the question fails.
function useKeyCounting(): boolean | null {
  const [available, setAvailable] = useState<boolean | null>(null);
  useEffect(() => {
    let alive = true;
    invokeCommand('key_counting_status')
      .then((answer) => {
        if (alive && typeof answer?.available === 'boolean') setAvailable(answer.available);
      })
      .catch(() => undefined);
    return () => {
      alive = false;
    };
  }, []);
  return available;
}

// Key presses per half hour of today; only counts exist.
export default function ActivityScreen() {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const [bars, setBars] = useState<Bars>(() => ({ values: [], total: 0, dayStart: startOfToday() }));
  const [chosen, setChosen] = useState<number>();
  useLatestPoll({ read: readBars, onAnswer: setBars, intervalMs: POLL_MS });
  const keyCounting = useKeyCounting();

  const derived = derive(bars.values, chosen);
  const timeOf = (index: number) => clockTime(bars.dayStart + index * BAR_S, language);
  const selectedValue = bars.values[derived.selected] ?? 0;

  return (
    <div className="vm-act">
      <Card>
        <div className="vm-panel__head">
          <div>
            <h2 className="vm-panel__title">{t('activity.chartTitle')}</h2>
            <p className="vm-panel__sub">{t('activity.chartSub')}</p>
          </div>
          <LiveBadge text={t('activity.live')} />
        </div>
        {keyCounting === false ? (
          <p className="muted" role="status" style={{ fontSize: 12 }}>
            {t('activity.unavailable')}
          </p>
        ) : null}
        {bars.total === 0 ? (
          keyCounting === false ? null : (
            <p className="muted" style={{ fontSize: 12 }}>
              {t('activity.empty')}
            </p>
          )
        ) : (
          <>
            <div className="vm-act-total">
              <span className="vm-act-total__num num">{formatCount(bars.total, language)}</span>
              <span className="vm-act-total__lbl">{t('activity.totalLabel')}</span>
              <span className="vm-act-badge">
                <FlameIcon width={14} height={14} />
                {t('activity.busiest', { time: timeOf(derived.busiest) })}
              </span>
            </div>
            <KeyChart values={bars.values} dayStart={bars.dayStart} derived={derived} onChoose={setChosen} />
            <p className="vm-note">
              <InfoIcon width={14} height={14} />
              {t('activity.slotDetail', {
                time: timeOf(derived.selected),
                count: selectedValue,
                formattedCount: formatCount(selectedValue, language),
              })}
            </p>
            <p className="vm-act-privacy">{t('activity.privacy')}</p>
          </>
        )}
      </Card>
    </div>
  );
}
