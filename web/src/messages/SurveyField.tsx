import { useTranslation } from 'react-i18next';
import type { Answer, SurveyQuestion } from './types';
import { UserText } from '../components/UserText';
import { useRovingFocus } from '../components/useRovingFocus';

type Props = { question: SurveyQuestion; value: Answer | undefined; onChange: (value: Answer) => void };

const MAX_TEXT = 2000;

// The input of one survey question by its type; an unknown type has no input.
export function SurveyField({ question, value, onChange }: Props) {
  const { t } = useTranslation();
  const options = Array.isArray(question.options) ? question.options : [];
  switch (question.type) {
    case 'text':
      return (
        <input
          className="msg-input"
          maxLength={MAX_TEXT}
          aria-label={question.label}
          value={typeof value === 'string' ? value : ''}
          onChange={(e) => onChange(e.target.value)}
        />
      );
    case 'textarea':
      return (
        <textarea
          className="msg-input"
          rows={3}
          maxLength={MAX_TEXT}
          aria-label={question.label}
          value={typeof value === 'string' ? value : ''}
          onChange={(e) => onChange(e.target.value)}
        />
      );
    case 'select':
      return (
        <select
          className="msg-input"
          aria-label={question.label}
          value={typeof value === 'string' ? value : ''}
          onChange={(e) => onChange(e.target.value)}
        >
          <option value="" disabled>
            {t('messages.choose')}
          </option>
          {options.map((o) => (
            <option key={String(o.value)} value={String(o.value)}>
              {o.label}
            </option>
          ))}
        </select>
      );
    case 'radio':
      return (
        <div className="msg-choices" role="radiogroup" aria-label={question.label}>
          {options.map((o) => (
            <label key={String(o.value)} className="msg-choice">
              <input
                type="radio"
                name={question.id}
                checked={value === String(o.value)}
                onChange={() => onChange(String(o.value))}
              />
              <UserText>{o.label}</UserText>
            </label>
          ))}
        </div>
      );
    case 'checkbox': {
      const ticked = Array.isArray(value) ? value : [];
      return (
        <div className="msg-choices" role="group" aria-label={question.label}>
          {options.map((o) => {
            const v = String(o.value);
            return (
              <label key={v} className="msg-choice">
                <input
                  type="checkbox"
                  checked={ticked.includes(v)}
                  onChange={(e) => onChange(e.target.checked ? [...ticked, v] : ticked.filter((x) => x !== v))}
                />
                <UserText>{o.label}</UserText>
              </label>
            );
          })}
        </div>
      );
    }
    case 'rating':
      return <Scale label={question.label} from={1} to={5} value={value} lit={(n, v) => n <= v} onChange={onChange} star />;
    case 'nps':
      return (
        <div>
          <Scale label={question.label} from={0} to={10} value={value} lit={(n, v) => n === v} onChange={onChange} />
          <div className="msg-scale__ends">
            <span>{t('messages.npsLow')}</span>
            <span>{t('messages.npsHigh')}</span>
          </div>
        </div>
      );
    default:
      return null;
  }
}

type ScaleProps = {
  label: string;
  from: number;
  to: number;
  value: Answer | undefined;
  lit: (n: number, chosen: number) => boolean;
  onChange: (value: number) => void;
  star?: boolean;
};

// One radio group: one Tab stop, the arrows choose the next or previous number.
function Scale({ label, from, to, value, lit, onChange, star }: ScaleProps) {
  const chosen = typeof value === 'number' ? value : null;
  const numbers = Array.from({ length: to - from + 1 }, (_, i) => from + i);
  const item = useRovingFocus({
    count: numbers.length,
    current: chosen === null ? -1 : chosen - from,
    onMove: (index) => onChange(from + index),
  });
  return (
    <div className="msg-scale" role="radiogroup" aria-label={label}>
      {numbers.map((n, index) => (
        <button
          key={n}
          {...item(index)}
          type="button"
          role="radio"
          aria-checked={chosen === n}
          className={chosen !== null && lit(n, chosen) ? 'msg-scale__opt is-on' : 'msg-scale__opt'}
          onClick={() => onChange(n)}
        >
          {star ? (
            <>
              <span aria-hidden="true">★</span>
              <span className="msg-sr">{n}</span>
            </>
          ) : (
            n
          )}
        </button>
      ))}
    </div>
  );
}
