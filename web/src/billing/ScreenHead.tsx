import type { ReactNode } from 'react';

// The title row of a billing screen: title, the business line, and the screen's main action.
export function ScreenHead({ title, sub, action }: { title: ReactNode; sub: ReactNode; action?: ReactNode }) {
  return (
    <div className="vm-members__head">
      <div>
        <h2 className="vm-adminboard__title">{title}</h2>
        <div className="muted">{sub}</div>
      </div>
      {action}
    </div>
  );
}

export function ScreenAlert({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <div className="auth-err service-text" role="alert">
      {text}
    </div>
  );
}

export function CardHead({ icon, title }: { icon?: ReactNode; title: ReactNode }) {
  return (
    <div className="vm-panel__head vm-billing__cardhead">
      <h3 className="vm-panel__title">
        {icon}
        {title}
      </h3>
    </div>
  );
}
