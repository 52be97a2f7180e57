import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { clockTime, formatCount } from '../../format/display';
import { useLanguage } from '../../i18n/useLanguage';
import { useRovingFocus } from '../../components/useRovingFocus';
import {
  BAR_S,
  BAR_W,
  BASELINE,
  CHART_H,
  barHeight,
  barX,
  chartWidth,
  clearOfLabels,
  type Derived,
  labelCentres,
} from './bars';

type Props = { values: number[]; dayStart: number; derived: Derived; onChoose: (index: number) => void };

// The bars from the first half hour with keys to the current one, the slot buttons below, and the
// selected bar kept in the middle of the scrolling chart.
export function KeyChart({ values, dayStart, derived, onChoose }: Props) {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const scroller = useRef<HTMLDivElement>(null);
  const { max, selected, firstShown } = derived;
  const shown = values.slice(firstShown).map((value, r) => ({ value, index: firstShown + r, r }));
  const timeOf = (index: number) => clockTime(dayStart + index * BAR_S, language);

  const count = shown.length;
  useEffect(() => {
    const box = scroller.current;
    if (!box || selected < firstShown) return;
    const centre = barX(selected - firstShown) + BAR_W / 2;
    const maxLeft = Math.max(0, box.scrollWidth - box.clientWidth);
    const left = clearOfLabels(centre - box.clientWidth / 2, box.clientWidth, maxLeft, labelCentres(firstShown, count));
    box.scrollTo({ left, behavior: 'smooth' });
  }, [selected, firstShown, count]);

  const width = chartWidth(shown.length);
  const slot = useRovingFocus({
    count: shown.length,
    current: selected - firstShown,
    onMove: (r) => onChoose(firstShown + r),
  });
  return (
    <>
      {/* Wider than a small window: a stop of its own, so the keys can scroll it. */}
      <div className="vm-act-chart" ref={scroller} tabIndex={0} role="region" aria-label={t('activity.chartTitle')}>
        <svg
          width={width}
          height={CHART_H}
          viewBox={`0 0 ${width} ${CHART_H}`}
          style={{ display: 'block', overflow: 'visible' }}
          role="img"
          aria-label={t('activity.chartTitle')}
        >
          {shown.map(({ value, index, r }) => {
            const x = barX(r);
            const h = barHeight(value, max);
            return (
              <g key={index}>
                <rect
                  className={index === selected ? 'vm-act-bar is-active' : 'vm-act-bar'}
                  x={x}
                  y={BASELINE - h}
                  width={BAR_W}
                  height={h}
                  rx={7}
                >
                  <title>{`${timeOf(index)} · ${t('activity.keysTooltip', { count: value })}`}</title>
                </rect>
                {index % 2 === 0 ? (
                  <text className="vm-act-axislbl" x={x + BAR_W / 2} y={258} textAnchor="middle" fontSize={11} fontWeight={600}>
                    {String(Math.floor(index / 2)).padStart(2, '0')}
                  </text>
                ) : null}
                {index === selected ? (
                  <g className="vm-act-tip" transform={`translate(${x + BAR_W / 2} ${Math.max(24, BASELINE - h)})`}>
                    <rect className="vm-act-tip__bg" x={-28} y={-26} width={56} height={22} rx={8} />
                    <text className="vm-act-tip__txt" y={-11} textAnchor="middle" fontSize={12} fontWeight={700}>
                      {formatCount(value, language)}
                    </text>
                  </g>
                ) : null}
              </g>
            );
          })}
        </svg>
      </div>
      <div className="vm-act-slots" role="group" aria-label={t('activity.chartTitle')}>
        {shown.map(({ index, r }) => (
          <button
            type="button"
            key={index}
            {...slot(r)}
            aria-pressed={index === selected}
            className={index === selected ? 'vm-act-slot is-active' : 'vm-act-slot'}
            onClick={() => onChoose(index)}
          >
            {timeOf(index)}
          </button>
        ))}
      </div>
    </>
  );
}
