import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { KeystrokeBucketRow } from '../../bridge/records';
import { currentLanguage } from '../../i18n';
import { formatClock } from '../../format/reportFormat';

const BAR_W = 24;
const STEP = 40;
const INSET = 20;
const HEIGHT = 240;
const BASELINE = 210;
const TALLEST = 196;
const two = (n: number) => String(n).padStart(2, '0');
const grouped = (n: number) => n.toLocaleString(currentLanguage());

// Key-press buckets as bars; the running total runs up to the chosen bucket.
export function KeystrokeReport({ buckets }: { buckets: KeystrokeBucketRow[] }) {
  const { t } = useTranslation('screens');
  const [chosen, setChosen] = useState<number | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const selected = chosen !== null && chosen < buckets.length ? chosen : buckets.length - 1;

  useEffect(() => {
    const el = scroller.current;
    if (!el || selected < 0) return;
    const centre = INSET + STEP * selected + BAR_W / 2;
    el.scrollTo?.({ left: Math.max(0, centre - el.clientWidth / 2), behavior: 'smooth' });
  }, [selected, buckets.length]);

  if (buckets.length === 0) return <p className="muted">{t('detail.keystrokes.empty')}</p>;
  const largest = Math.max(1, ...buckets.map((b) => b.count));
  const running = buckets.slice(0, selected + 1).reduce((s, b) => s + b.count, 0);
  const heightOf = (count: number) => (count / largest) * TALLEST;

  return (
    <div className="card vm-empks">
      <h2 className="vm-panel__title">{t('detail.keystrokes.title')}</h2>
      <div className="vm-empks-total">
        <span className="vm-empks-num">{grouped(running)}</span>
        <span className="vm-empks-lbl">{t('detail.keystrokes.keypresses')}</span>
      </div>
      <div className="vm-empks-scroll" ref={scroller}>
        <svg width={INSET + STEP * buckets.length} height={HEIGHT} role="img" aria-label={t('detail.keystrokes.title')}>
          {buckets.map((b, i) => {
            const h = heightOf(b.count);
            return (
              <rect
                key={`bar-${b.ts_bucket}-${i}`}
                x={INSET + STEP * i}
                y={BASELINE - h}
                width={BAR_W}
                height={h}
                rx={7}
                fill={i === selected ? 'var(--accent)' : 'var(--data-sky)'}
                opacity={i > selected ? 0.18 : 1}
                style={{ cursor: 'pointer' }}
                data-selected={i === selected ? 'true' : undefined}
                onClick={() => setChosen(i)}
              />
            );
          })}
          {buckets.map((b, i) =>
            i % 3 === 0 ? (
              <text
                key={`hour-${b.ts_bucket}-${i}`}
                x={INSET + STEP * i + BAR_W / 2}
                y={238}
                textAnchor="middle"
                fontSize={11}
                fontWeight={600}
                fill="var(--text-muted)"
              >
                {two(new Date(b.ts_bucket * 1000).getHours())}
              </text>
            ) : null,
          )}
          <g className="vm-empks-bubble">
            <rect
              x={INSET + STEP * selected + BAR_W / 2 - 27}
              y={BASELINE - heightOf(buckets[selected]!.count) - 30}
              width={54}
              height={24}
              rx={8}
              fill="var(--accent)"
            />
            <text
              x={INSET + STEP * selected + BAR_W / 2}
              y={BASELINE - heightOf(buckets[selected]!.count) - 30 + 16}
              textAnchor="middle"
              fontSize={12}
              fontWeight={700}
              fill="#fff"
            >
              {grouped(buckets[selected]!.count)}
            </text>
          </g>
        </svg>
      </div>
      <div className="vm-empks-chips">
        {buckets.map((b, i) => (
          <button
            key={`chip-${b.ts_bucket}-${i}`}
            type="button"
            className={i === selected ? 'vm-empks-chip on' : 'vm-empks-chip'}
            aria-pressed={i === selected}
            onClick={() => setChosen(i)}
          >
            {formatClock(b.ts_bucket)}
          </button>
        ))}
      </div>
      <p className="vm-empks-privacy">🔒 {t('detail.keystrokes.privacy')}</p>
    </div>
  );
}
