# Independent double-precision reference of the adjustment formulas; prints the golden rows
# of adjust_pixel_test.cpp (python3 golden_reference.py); hue_saturation_reference.py imports it.
import math
def clamp(v, lo=0.0, hi=1.0): return max(lo, min(hi, v))
def lum(c): return 0.3*c[0]+0.59*c[1]+0.11*c[2]
def clipcolor(c):
    l=lum(c); n=min(c); x=max(c); c=list(c)
    if n<0 and l-n>1e-9: c=[l+(v-l)*l/(l-n) for v in c]
    if x>1 and x-l>1e-9: c=[l+(v-l)*(1-l)/(x-l) for v in c]
    return c
def setlum(c,l):
    d=l-lum(c); return clipcolor([v+d for v in c])
def wrap(x,m):
    r=math.fmod(x,m); return r+m if r<0 else r
def hsl(c):
    mx=max(c); mn=min(c); l=(mx+mn)/2; ch=mx-mn
    if ch<1e-7: return 0,0,l
    s=ch/(mx+mn) if l<=0.5 else ch/(2-mx-mn)
    r,g,b=c
    if mx==r: h=60*((g-b)/ch+(6 if g<b else 0))
    elif mx==g: h=60*((b-r)/ch+2)
    else: h=60*((r-g)/ch+4)
    return h,s,l
def hsl2rgb(H,S,L):
    h=wrap(H,360)/360; S=clamp(S); L=clamp(L)
    if S<=0: return [L,L,L]
    q=L*(1+S) if L<0.5 else L+S-L*S; p=2*L-q
    def f(t):
        t=wrap(t,1)
        if t<1/6: return p+(q-p)*6*t
        if t<0.5: return q
        if t<2/3: return p+(q-p)*(2/3-t)*6
        return p
    return [f(h+1/3),f(h),f(h-1/3)]
def light_last(c,dl):
    l=clamp(dl,-100,100)/100
    return [v+(1-v)*l if l>0 else v*(1+l) for v in c]
def bc(c,br,ct,legacy):
    cc=clamp(ct,-50,100)/100; k=1/(1-0.99*cc) if cc>=0 else 1+cc; b=clamp(br,-150,150)/150
    if legacy: return [clamp(k*(v+b/2-0.5)+0.5) for v in c]
    g=1/(1+1.5*b) if b>=0 else 1-1.5*b
    return [clamp(k*(clamp(v)**g-0.5)+0.5) for v in c]
def huesat(c,hue,sat,light,colorize,ranges=()):
    if colorize:
        C=hsl2rgb(hue,clamp(sat,0,100)/100,0.5); return light_last(setlum(C,lum(c)),light)
    H,S,L=hsl(c); dh,ds,dl=hue,sat,light
    if S>0:
        for b,rh,rs,rl in ranges:
            rise=wrap(b[1]-b[0],360); top=wrap(b[2]-b[1],360); fall=wrap(b[3]-b[2],360); x=wrap(H-b[0],360)
            w = x/rise if x<rise else (1 if x<=rise+top else (1-(x-rise-top)/fall if x<rise+top+fall else 0))
            dh+=w*rh; ds+=w*rs; dl+=w*rl
    s=clamp(ds,-100,100)/100
    ns = S*(1+s) if s<0 else (S+(1-S)*s if S>0 else S)
    return light_last(hsl2rgb(H+dh,ns,L),dl)
def vib(c,v,s):
    v=clamp(v,-100,100)/100; s=clamp(s,-100,100)/100
    f=max(0,(1+v*(1-(max(c)-min(c))))*(1+s)); l=lum(c)
    return [clamp(l+(x-l)*f) for x in c]
def cbal(c,sh,mid,hi,pres):
    l=clamp(lum(c)); ws=(1-l)**2; wh=l*l; wm=1-ws-wh
    out=[clamp(c[i]+(wh*hi[i]+wm*mid[i]+ws*sh[i])/100*0.5) for i in range(3)]
    return setlum(out,lum(c)) if pres else out
def bw(c,w,tint=None):
    idx=sorted(range(3),key=lambda i:-c[i]); mx,md,mn=[c[i] for i in idx]
    prim={0:0,1:2,2:4}[idx[0]]; pair=tuple(sorted((idx[0],idx[1])))
    sec={(0,1):1,(1,2):3,(0,2):5}[pair]
    g=clamp(mn+(md-mn)*w[sec]/100+(mx-md)*w[prim]/100)
    return [g,g,g] if tint is None else setlum(tint,g)
def dec(c): return c/12.92 if c<=0.04045 else ((c+0.055)/1.055)**2.4
def enc(v): return 12.92*v if v<=0.0031308 else 1.055*v**(1/2.4)-0.055
def expo(c,e,off,g):
    e=clamp(e,-20,20); g=clamp(g,0.01,9.99)
    return [enc(max(dec(max(x,0))*2**e+off,0))**(1/g) for x in c]
def thr(c,level): v=1.0 if clamp(level)<=lum(c) else 0.0; return [v,v,v]
def gmap(c,stops,rev):
    t=clamp(lum(c)); t=1-t if rev else t
    if not stops: return [t,t,t]
    if len(stops)==1 or t<=stops[0][0]: return list(stops[0][1])
    for i in range(len(stops)-1):
        if t<=stops[i+1][0]:
            f=(t-stops[i][0])/max(stops[i+1][0]-stops[i][0],1e-6)
            return [stops[i][1][k]+(stops[i+1][1][k]-stops[i][1][k])*f for k in range(3)]
    return list(stops[-1][1])
def pf(c,col,d,pres):
    d=clamp(d); out=[c[i]*(1-d)+c[i]*col[i]*d for i in range(3)]
    return setlum(out,lum(c)) if pres else out
def mixer(c,rows,mono):
    m=lambda w: clamp((w[0]*c[0]+w[1]*c[1]+w[2]*c[2])/100+w[3]/100)
    if mono: v=m(rows[0]); return [v,v,v]
    return [m(r) for r in rows]
def hsv(c):
    mx=max(c); mn=min(c); ch=mx-mn
    if ch<=1e-6: return None
    r,g,b=c
    if mx==r: h=wrap((g-b)/ch,6)*60
    elif mx==g: h=60*((b-r)/ch+2)
    else: h=60*((r-g)/ch+4)
    return h, ch/max(mx,1e-6)
def selc(c,fam,cmyk):
    l=lum(c); hs=hsv(c); S=hs[1] if hs else 0
    if fam==6: w=clamp((l-0.7)/0.3)
    elif fam==7: w=(1-2*abs(l-0.5))*(1-S)
    elif fam==8: w=clamp((0.3-l)/0.3)
    else: w= S*clamp(1-abs(wrap(hs[0]-60*fam+540,360)-180)/60) if hs else 0
    cc,m,y,k=[clamp(v,-100,100)/100 for v in cmyk]
    return [clamp(c[0]+(-cc-k)*w*0.5),clamp(c[1]+(-m-k)*w*0.5),clamp(c[2]+(-y-k)*w*0.5)]
def repl(c,hue,tol,shift,sat,bri):
    hs=hsv(c)
    if not hs: return list(c)
    a=min(hs[1]*4,1); d=wrap(hs[0]-hue+540,360)
    w=min(1,clamp(1-abs(d-180)/min(max(tol,1),180))*a)
    if w<=0: return list(c)
    q=huesat(c,shift,sat,bri,False)
    return [c[i]+(q[i]-c[i])*w for i in range(3)]
def shl(c,s,h):
    L=lum(c); lift=(1-L)**2*clamp(s,0,100)/100*0.6; cut=L*L*clamp(h,0,100)/100*0.6
    return [clamp(x+(1-x)*lift-x*cut) for x in c]
P=[(0.8,0.3,0.2),(0.1,0.6,0.9),(0.5,0.5,0.5),(0.95,0.9,0.2)]
def lit(v):
    s="%.7g"%v
    if '.' not in s and 'e' not in s: s+=".0"
    return s+"f"
def show(name,f):
    for p in P: print(f'        {{"{name}", {{{lit(p[0])}, {lit(p[1])}, {lit(p[2])}}}, {{{", ".join(lit(v) for v in f(p))}}}}},')
if __name__ == "__main__":
    show("bc", lambda p: bc(p,30,20,False))
    show("bc legacy", lambda p: bc(p,-45,-25,True))
    show("hs", lambda p: huesat(p,40,-30,10,False))
    show("hs ranges", lambda p: huesat(p,0,0,0,False,[((330,345,15,30),20,30,-10)]))
    show("hs colorize", lambda p: huesat(p,200,60,-20,True))
    show("vib", lambda p: vib(p,60,-20))
    show("cbal", lambda p: cbal(p,(20,-10,0),(0,30,-30),(-40,0,40),False))
    show("cbal pres", lambda p: cbal(p,(20,-10,0),(0,30,-30),(-40,0,40),True))
    show("bw", lambda p: bw(p,(40,60,40,60,20,80)))
    show("bw tint", lambda p: bw(p,(40,60,40,60,20,80),(0.9,0.7,0.4)))
    show("expo", lambda p: expo(p,0.7,0.02,1.3))
    show("thr", lambda p: thr(p,0.45))
    show("gmap", lambda p: gmap(p,[(0.2,(0.1,0.0,0.4)),(0.6,(0.9,0.5,0.1)),(0.9,(1,1,0.8))],False))
    show("gmap rev", lambda p: gmap(p,[(0.2,(0.1,0.0,0.4)),(0.6,(0.9,0.5,0.1))],True))
    show("pf", lambda p: pf(p,(1.0,0.6,0.2),0.4,False))
    show("pf pres", lambda p: pf(p,(1.0,0.6,0.2),0.4,True))
    show("mixer", lambda p: mixer(p,[(80,20,0,0),(10,70,20,5),(0,30,90,-10)],False))
    show("mixer mono", lambda p: mixer(p,[(30,60,10,0),(0,0,0,0),(0,0,0,0)],True))
    show("selc reds", lambda p: selc(p,0,(50,-20,10,20)))
    show("selc neutrals", lambda p: selc(p,7,(10,20,-30,0)))
    show("selc whites", lambda p: selc(p,6,(0,0,40,-50)))
    show("repl", lambda p: repl(p,10,40,30,-20,10))
    show("shl", lambda p: shl(p,40,30))
